#include "gameplay/tutorial_focus.h"

#include "engine/core/runtime.h"
#include "engine/ui/animator.h"
#include "engine/ui/image.h"
#include "engine/ui/modal.h"
#include "gameplay/ui_build.h"

namespace game {

void TutorialFocus::Point(engine::GameObject* button, engine::Animator* animator) {
    pulsing = animator;
    untilClick = clickPeriod;
    if (!hand || !button)
        return;
    hand->SetActive(true);
    hand->SetAsLastSibling();
    // On the button's top edge, right of its icon, pointing down at it; the tray is close above.
    hand->SetWorldPosition(button->LocalToWorld().Apply({55.0f, 0.5f * button->Size().y + 5.0f}));
    if (auto* bounce = hand->GetComponent<engine::Animator>())
        bounce->SetBool("Point", true);
}

void TutorialFocus::Release() {
    pulsing = nullptr;
    if (!hand)
        return;
    if (auto* bounce = hand->GetComponent<engine::Animator>())
        bounce->SetBool("Point", false);
    hand->SetActive(false);
}

void TutorialFocus::Update() {
    if (!pulsing)
        return;
    untilClick -= float(GetRuntime().Clock().unscaledDeltaTime);
    if (untilClick <= 0.0f) {
        untilClick = clickPeriod;
        pulsing->SetTrigger("Click");
    }
    GetRuntime().RequestFrame();
}

engine::GameObject* BuildFocusParent(engine::GameObject* view) {
    using namespace ui_build;
    GameObject* layer = view->CreateChild("FocusParent");
    layer->StretchToParent();
    // The dim is a raycast target, so presses outside the focused button stop here.
    layer->AddComponent<engine::Image>(engine::Sprite{}, Color::Hex(0x140c2e, 0.6f));
    layer->AddComponent<engine::Modal>();
    auto* focus = layer->AddComponent<TutorialFocus>();

    engine::Image* hand = Emoji(layer, "Hand", "👇", {0, 0}, {88, 83});
    auto* bounce = hand->Object().AddComponent<engine::Animator>();
    bounce->bounceHeight = 18.0f;
    bounce->MapBool("Point", engine::AnimationKind::Bounce, 0.9f);
    hand->Object().SetActive(false);
    focus->hand = &hand->Object();

    layer->SetActive(false);
    return layer;
}

}  // namespace game
