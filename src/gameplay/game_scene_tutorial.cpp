/*
 * Lends one booster button to the tutorial's focus layer and takes it back. FocusOnButtonBooster
 * moves the button introduced at a level under focusParent and points at it; HideFocusParent
 * returns it to boosterArea and switches the layer off. Both find the booster from the level
 * number, so a pair of calls needs the same number to reach the same button.
 */
#include "engine/ui/animator.h"
#include "gameplay/game_scene.h"
#include "gameplay/tutorial_focus.h"

namespace game {

void GameScene::FocusOnButtonBooster(int levelTutorial) {
    const BoosterKind* introduced = KindIntroducedAt(levelTutorial);
    if (!introduced || !focusParent)
        return;
    const size_t focused = size_t(introduced->id);
    // The kinds of the lessons so far, this one included.
    for (const BoosterKind& kind : kBoosterKinds) {
        engine::Button* shown = buttonBooster[size_t(kind.id)];
        // A kind marked kAfterTutorial is skipped whatever the level, and buttons are only
        // switched on here, never off.
        if (shown && kind.tutorialLevel != kAfterTutorial && kind.tutorialLevel <= levelTutorial)
            shown->Object().SetActive(true);
    }
    engine::Button* button = buttonBooster[focused];
    if (!button)
        return;
    focusParent->SetActive(true);
    engine::GameObject& object = button->Object();
    object.SetParent(focusParent, true);
    // The pointing hand is drawn over the button.
    object.SetSiblingIndex(0);
    engine::Animator* animator = animatorBooster[focused];
    if (auto* focus = focusParent->GetComponent<TutorialFocus>())
        focus->Point(&object, animator);
    if (animator)
        animator->SetTrigger("Click");
}

void GameScene::HideFocusParent(int levelTutorial) {
    const BoosterKind* introduced = KindIntroducedAt(levelTutorial);
    if (!introduced || !focusParent)
        return;
    const size_t focused = size_t(introduced->id);
    engine::Button* button = buttonBooster[focused];
    // The parent check leaves the button alone when it is not under the focus layer, as on a
    // second call.
    if (button && boosterArea && button->Object().Parent() == focusParent) {
        // A pulse still running would put the button back at its old local place afterwards.
        if (engine::Animator* animator = animatorBooster[focused]) {
            animator->SetEnabled(false);
            animator->SetEnabled(true);
        }
        button->Object().SetParent(boosterArea, true);
        button->Object().SetAsLastSibling();
    }
    if (auto* focus = focusParent->GetComponent<TutorialFocus>())
        focus->Release();
    focusParent->SetActive(false);
}

}  // namespace game
