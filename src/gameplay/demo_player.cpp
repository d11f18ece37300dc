/*
 * Counts down between taps and, when the wait runs out, presses the greedy chooser's card through
 * the card's own button, so the ordinary tap path runs.
 */
#include "gameplay/demo_player.h"

#include "engine/core/runtime.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_view.h"
#include "levels/greedy.h"

namespace game {

bool DemoPlayer::TapNext() {
    GameController& c = controller;
    const rules::Game* rules = c.Rules();
    if (!rules || rules->Over() || !c.cards)
        return false;
    if (c.view && c.view->AnyPopupOpen())
        return false;
    Card* card = c.cards->CardOf(levels::ChooseGreedyCard(rules->GetBoard(), rules->GetTray()));
    return card && card->button && card->button->TryPress();
}

void DemoPlayer::Update() {
    wait -= float(GetRuntime().Clock().deltaTime);
    // Keep the frame loop awake while waiting for the next tap.
    GetRuntime().RequestFrame();
    if (wait > 0)
        return;
    // Restarted before the tap and whatever its result, so a refused tap is tried again one
    // interval later, not on the next frame.
    wait = tapInterval;
    TapNext();
}

}  // namespace game
