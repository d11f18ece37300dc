#pragma once

#include <functional>
#include <string>

#include "engine/core/object.h"

namespace game::ui_kit {

// Escape as a desktop player expects it: it closes the popup on top through that popup's own
// close button (so its sound and closing steps run), and with no popup open it presses the
// screen's `fallbackButton`, found by path from this object. A popup without a close button
// (a result to choose from, an ad) ignores Escape.
class BackKey : public engine::Component {
public:
    std::string fallbackButton;
    // With no popup open and no fallback button: what Escape does instead.
    std::function<void()> fallbackAction;

    // What one press of Escape does now.
    void Back();

    void Start() override;
    void OnDestroy() override;
};

}  // namespace game::ui_kit
