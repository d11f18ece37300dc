#include <vector>

#include "ads_analytics/ads_service.h"
#include "audio/audio_game.h"
#include "engine/ui/animator.h"
#include "gameplay/boosters_popups.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_scene.h"
#include "gameplay/game_view.h"
#include "gameplay/hint_choice.h"
#include "rules/boosters.h"

namespace game {

namespace {

// The running board and tray as the hint booster weighs them.
HintState HintStateOf(const rules::Board& board, const rules::Tray& tray) {
    HintState state;
    state.capacity = tray.Capacity();
    for (int kind : tray.Kinds())
        state.trayKinds.push_back(kind);
    // Every card still on the board is free or lies under one that is.
    std::vector<int> open(board.FreeCards().begin(), board.FreeCards().end());
    std::vector<bool> seen(size_t(board.CardCount()), false);
    while (!open.empty()) {
        const int id = open.back();
        open.pop_back();
        if (seen[size_t(id)] || !board.OnBoard(id))
            continue;
        seen[size_t(id)] = true;
        HintState::BoardCard& card = state.cards.emplace_back();
        card.id = id;
        card.kind = board.KindOf(id);
        card.coveredBy = board.Covering(id);
        // A card that came back from the tray lies on nothing.
        if (board.ReturnSlotOf(id) >= 0)
            continue;
        for (int under : board.GetPile().Children(id)) {
            card.liesOn.push_back(under);
            open.push_back(under);
        }
    }
    return state;
}

}  // namespace

void GameController::ShowHint() {
    const HintChoice choice = ChooseHintCard(HintStateOf(game->GetBoard(), game->GetTray()));
    if (Card* card = cards->CardOf(choice.card))
        cards->ShowHint(card);
}

void GameController::UseBooster(Booster booster, std::function<void()> isUsed) {
    if (!game)
        return;
    // A lit card is still the answer: no cost, and the popups stay as they are.
    if (booster == Booster::hint && cards->hinted)
        return;
    const rules::Game::Outcome used = Play(rules::MoveKind::Booster, -1, booster);
    if (!used.Ok()) {
        // Nothing to take back still closes the popups; nothing to send back or to deal anew
        // leaves them as they are.
        if (used.refusal == rules::Refusal::NothingToUndo && view)
            view->OpenPopup(UIPopups::Game);
        return;
    }
    // A kind without stock applies at once and plays nothing.
    if (isUsed && KindOf(booster).stocked)
        isUsed();
    Present(used.events);
    if (view)
        view->OpenPopup(UIPopups::Game);
}

void GameController::UseBoosterAnimated(Booster booster) {
    bool used = false;
    UseBooster(booster, [&used] { used = true; });
    // Started once the popups are closed, or closing them would resume the timeline at once.
    if (used && !KindOf(booster).animation.empty())
        StartRoutine(SetAnimBooster(std::string(KindOf(booster).animation)));
}

void GameController::ToolRemove(int card, int returnSlot) {
    if (Card* returned = cards->CardOf(card))
        cards->ToolReturnCard(returned, model.returnPosition[size_t(returnSlot)]);
}

void GameController::ToolUndo(int card, int trayIndex) {
    Card* undone = cards->CardOf(card);
    if (!undone)
        return;
    // A card that came back from the tray before goes back to its return slot.
    const int slot = game->GetBoard().ReturnSlotOf(card);
    cards->ToolUndo(undone, slot >= 0 ? model.returnPosition[size_t(slot)]
                                      : ToVec2(level.Nodes[size_t(card)]->Position));
    BackCardOnBar(trayIndex);
}

void GameController::ButtonBooster(Booster booster) {
    // The level is decided: a booster has nothing left to change, and its offer must not open.
    if (isLevelEnd)
        return;
    if (audioGame)
        audioGame->PlayEffect(KindOf(booster).sound);
    switch (model.Mode) {
        case GameMode::Adventure:
            ControlAdventureBooster(booster);
            break;
        case GameMode::Rank:
            ControlRankBooster(booster);
            break;
        case GameMode::Tutorial:
            UseBoosterAnimated(booster);
            // Slot too: its button hides itself, and the dim must not outlive the lesson.
            if (view && view->gameScene)
                view->gameScene->HideFocusParent(currentLevel);
            break;
    }
}

namespace {

// The rules know the boosters by the same numbers.
static_assert(int(kBoosterCount) == rules::kBoosterCount);

}  // namespace

void GameController::ControlAdventureBooster(Booster booster) {
    if (game &&
        rules::CanPay(rules::GameMode::Adventure, game->GetStock(), rules::Booster(int(booster)))) {
        UseBoosterAnimated(booster);
        return;
    }
    const size_t b = size_t(booster);
    if (view && view->boostersPopups && b < model.detailBoosterPopups.size())
        view->boostersPopups->Initialize(model.detailBoosterPopups[b]);
    if (view)
        view->OpenPopup(UIPopups::Booster);
}

void GameController::ControlRankBooster(Booster booster) {
    if (game &&
        rules::CanPay(rules::GameMode::Rank, game->GetStock(), rules::Booster(int(booster)))) {
        UseBoosterAnimated(booster);
        return;
    }
    const size_t b = size_t(booster);
    if (view && view->boostersPopups && b < model.detailBoosterPopups.size())
        view->boostersPopups->Initialize(model.detailBoosterPopups[b]);
    if (view)
        view->OpenPopup(UIPopups::Booster);
}

engine::Routine GameController::SetAnimBooster(std::string anim) {
    // Our triggers play at once, so there is no pending trigger to clear first.
    currentBooster = anim;
    if (animatorBooster)
        animatorBooster->SetTrigger(anim);
    co_return;
}

void GameController::ButtonClaim(Booster booster) {
    if (audioGame)
        audioGame->PlayButton1();
    if (!adsService)
        return;
    adsService->InitRewardedAd(
        WhileAlive([this, booster] {
            if (!game)
                return;
            // Paid for with a video: to the stock, kept even if this attempt is lost; a kind
            // without stock applies at once.
            const rules::Game::Outcome granted = Play(rules::MoveKind::Grant, -1, booster);
            if (!granted.Ok())
                return;
            Present(granted.events);
            if (!KindOf(booster).stocked) {
                if (view)
                    view->OpenPopup(UIPopups::Game);
                return;
            }
            reason = reason.empty() || reason == stateReason[1] ? stateReason[1] : stateReason[2];
        }),
        nullptr);
    if (view)
        view->OpenPopup(UIPopups::Game);
    adsService->ShowRewardedAd();
}

}  // namespace game
