/*
 * Routes the back action of the shared UiInput to this component: Start registers Back, and
 * OnDestroy clears it because the callback holds a bare this.
 */
#include "ui_kit/back_key.h"

#include "engine/core/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_input.h"

namespace game::ui_kit {
namespace {

bool Press(engine::GameObject* object) {
    if (!object || !object->ActiveInHierarchy())
        return false;
    auto* button = object->GetComponent<engine::Button>();
    return button && button->TryPress();
}

}  // namespace

void BackKey::Back() {
    auto& input = GetRuntime().GetSystem<engine::UiInput>();
    if (engine::GameObject* modal = input.TopModal()) {
        Press(modal->FindChild("Frame/ButtonClose"));
        // Stops here even when nothing was pressed, so a popup without an active close button
        // never lets the press through to the screen behind it.
        return;
    }
    if (!fallbackButton.empty())
        Press(Object().FindChild(fallbackButton));
    else if (fallbackAction)
        fallbackAction();
}

void BackKey::Start() {
    GetRuntime().GetSystem<engine::UiInput>().SetBackAction([this] { Back(); });
}

void BackKey::OnDestroy() {
    GetRuntime().GetSystem<engine::UiInput>().SetBackAction(nullptr);
}

}  // namespace game::ui_kit
