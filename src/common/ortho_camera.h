#pragma once

#include "engine/core/object.h"

namespace game {

// The scene's orthographic view: half its height in world units; the renderer derives the width
// from the screen's aspect ratio.
class OrthoCamera : public engine::Component {
public:
    float orthographicSize = 5.0f;
};

}  // namespace game
