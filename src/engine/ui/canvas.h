#pragma once

#include "engine/core/object.h"

namespace engine {

// The root of a screen's UI. It spans the screen and scales a layout 1080 units wide (the
// reference width) to the screen's width in pixels, so its x scale is pixels per layout unit.
// World space is screen pixels, origin at the bottom-left, y up.
class Canvas : public Component {
public:
    static constexpr float kReferenceWidth = 1080.0f;

    void Awake() override { Fit(); }
    void Update() override { Fit(); }
    // The canvas scale: screen pixels per layout unit.
    float Scale() const { return Object().rect.localScale.x; }
    // Re-fits to the runtime's current screen size.
    void Fit();
};

}  // namespace engine
