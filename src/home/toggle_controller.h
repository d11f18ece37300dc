#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/ui/animator.h"
#include "engine/ui/toggle.h"

namespace game {

// Mirrors a toggle's state into its animator: trigger "open" when on, "close" when off.
class ToggleController : public engine::Component {
public:
    engine::Toggle* toggle = nullptr;
    engine::Animator* animator = nullptr;
    std::string currentAnim = "close";

    // Listens to the toggle's changes from now on.
    void Bind(engine::Toggle* target, engine::Animator* anim);
    void ToggleChange(const engine::Toggle& changed);
    // Fires `anim` unless it is already the current animation.
    void SetAnim(const std::string& anim);

    void Start() override;
};

}  // namespace game
