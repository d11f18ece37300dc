#include "home/toggle_controller.h"

namespace game {

void ToggleController::Bind(engine::Toggle* target, engine::Animator* anim) {
    toggle = target;
    animator = anim;
    if (toggle) {
        toggle->onValueChanged.AddListener([this](bool) { ToggleChange(*toggle); });
    }
}

void ToggleController::ToggleChange(const engine::Toggle& changed) {
    SetAnim(changed.IsOn() ? "open" : "close");
}

void ToggleController::SetAnim(const std::string& anim) {
    if (anim == currentAnim)
        return;
    // Our animator plays a trigger at once, so there is no pending trigger to clear.
    currentAnim = anim;
    if (animator)
        animator->SetTrigger(anim);
}

void ToggleController::Start() {
    currentAnim = toggle && toggle->IsOn() ? "open" : "close";
    if (animator)
        animator->SetTrigger(currentAnim);
}

}  // namespace game
