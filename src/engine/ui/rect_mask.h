#pragma once

#include "engine/core/object.h"

namespace engine {

// Clips the drawing of its object's descendants to the object's rectangle (scroll views).
class RectMask : public Component {
public:
    RectMask() : Component(DrawRole::Mask) {}
};

}  // namespace engine
