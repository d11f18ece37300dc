#include <unordered_set>
#include <vector>

#include "ads_analytics/ads_service.h"
#include "audio/audio_game.h"
#include "engine/ui/animator.h"
#include "gameplay/boosters_popups.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_scene.h"
#include "gameplay/game_view.h"
#include "gameplay/hint_choice.h"
#include "player/player_service.h"
#include "rules/boosters.h"

namespace game {

namespace {

// The running board and tray as the hint booster weighs them.
HintState HintStateOf(const Cards& board, const std::vector<Card*>& tray, int capacity) {
    HintState state;
    state.capacity = capacity;
    for (const Card* card : tray)
        state.trayKinds.push_back(int(card->Type));
    if (!board.root)
        return state;
    // Every card still on the board is free or lies under one that is.
    std::vector<const Node*> open;
    for (const NodeRef& node : board.root->Childrens)
        open.push_back(node.get());
    std::unordered_set<int32_t> seen;
    while (!open.empty()) {
        const Node* node = open.back();
        open.pop_back();
        if (!seen.insert(node->Id).second || size_t(node->Id) >= board.map.size() ||
            !board.map[size_t(node->Id)])
            continue;
        HintState::BoardCard& card = state.cards.emplace_back();
        card.id = node->Id;
        card.kind = int(board.map[size_t(node->Id)]->Type);
        card.coveredBy = node->ParentCount;
        for (const NodeRef& under : node->Childrens) {
            card.liesOn.push_back(under->Id);
            open.push_back(under.get());
        }
    }
    return state;
}

}  // namespace

void GameController::UseBooster(Booster booster, std::function<void()> isUsed) {
    switch (booster) {
        case Booster::remove:
            if (listCardOnTheTray.empty()) {
                // Nothing to send back: no cost, and the popups stay as they are.
                isUndo = false;
                return;
            }
            type0 += 1;
            if (isUsed)
                isUsed();
            ToolRemove();
            break;
        case Booster::undo:
            if (!listCardOnTheTray.empty() && isUndo) {
                type1 += 1;
                if (isUsed)
                    isUsed();
                ToolUndo();
            }
            break;
        case Booster::shuffle:
            if (cards->lstCard.empty()) {
                // Nothing to deal anew: no cost, and the popups stay as they are.
                return;
            }
            type2 += 1;
            if (isUsed)
                isUsed();
            cards->Shuffle();
            break;
        case Booster::slot:
            type3 += 1;
            model.maxCardOnBar += 1;
            if (view && view->gameScene)
                view->gameScene->UnlockSlot();
            break;
        case Booster::hint: {
            // A lit card is still the answer: no cost, and the popups stay as they are.
            if (cards->hinted)
                return;
            const HintChoice choice =
                ChooseHintCard(HintStateOf(*cards, listCardOnTheTray, model.maxCardOnBar));
            Card* card = choice.card >= 0 && size_t(choice.card) < cards->map.size()
                             ? cards->map[size_t(choice.card)]
                             : nullptr;
            if (!card)
                return;
            typeHint += 1;
            if (isUsed)
                isUsed();
            cards->ShowHint(card);
            break;
        }
    }
    if (view)
        view->OpenPopup(UIPopups::Game);
}

void GameController::UseBoosterAnimated(Booster booster, std::function<void()> pay) {
    bool used = false;
    UseBooster(booster, [&used, &pay] {
        used = true;
        if (pay)
            pay();
    });
    // The extra slot takes effect without paying: it is never refused.
    if (used || booster == Booster::slot)
        LogMove(rules::MoveKind::Booster, -1, booster);
    // Started once the popups are closed, or closing them would resume the timeline at once.
    if (used && !KindOf(booster).animation.empty())
        StartRoutine(SetAnimBooster(std::string(KindOf(booster).animation)));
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
            UseBoosterAnimated(booster, nullptr);
            // Slot too: its button hides itself, and the dim must not outlive the lesson.
            if (view && view->gameScene)
                view->gameScene->HideFocusParent(currentLevel);
            break;
    }
}

namespace {

// The rules know the boosters by the same numbers.
static_assert(int(kBoosterCount) == rules::kBoosterCount);

rules::Booster RulesBooster(Booster b) {
    return rules::Booster(int(b));
}

}  // namespace

void GameController::ControlAdventureBooster(Booster booster) {
    if (!rules::CanPay(rules::GameMode::Adventure, adventureBooster, RulesBooster(booster))) {
        const size_t b = size_t(booster);
        if (view && view->boostersPopups && b < model.detailBoosterPopups.size())
            view->boostersPopups->Initialize(model.detailBoosterPopups[b]);
        if (view)
            view->OpenPopup(UIPopups::Booster);
        return;
    }
    UseBoosterAnimated(booster, [this, booster] {
        rules::Pay(rules::GameMode::Adventure, adventureBooster, RulesBooster(booster));
        // A booster used is spent, whatever becomes of the attempt.
        playerService->SaveQuantityBoosterAdventure(adventureBooster);
        if (view && view->gameScene)
            view->gameScene->ChangeQuantityBooster(adventureBooster);
    });
}

void GameController::ControlRankBooster(Booster booster) {
    const size_t b = size_t(booster);
    if (rules::CanPay(rules::GameMode::Rank, rankBooster, RulesBooster(booster))) {
        UseBoosterAnimated(booster, [this, booster] {
            rules::Pay(rules::GameMode::Rank, rankBooster, RulesBooster(booster));
            if (view && view->gameScene)
                view->gameScene->ChangeQuantityBooster(rankBooster);
        });
        return;
    }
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
    GameScene* hud = view ? view->gameScene : nullptr;
    if (hud)
        hud->Pause(GameScene::Hold::Booster);
    co_await engine::Seconds(0.3);
    if (hud)
        hud->ContinueCombo(GameScene::Hold::Booster);
}

void GameController::ButtonClaim(Booster booster) {
    if (audioGame)
        audioGame->PlayButton1();
    if (!adsService)
        return;
    adsService->InitRewardedAd(
        WhileAlive([this, booster] {
            LogMove(rules::MoveKind::Grant, -1, booster);
            if (!KindOf(booster).stocked) {
                UseBooster(booster, nullptr);
                if (view)
                    view->OpenPopup(UIPopups::Game);
                return;
            }
            BoosterStock& stock = model.Mode == GameMode::Rank ? rankBooster : adventureBooster;
            rules::Grant(stock, RulesBooster(booster));
            // Paid for with a video: kept even if this attempt is lost.
            if (model.Mode == GameMode::Adventure)
                playerService->SaveQuantityBoosterAdventure(adventureBooster);
            if (view && view->gameScene)
                view->gameScene->ChangeQuantityBooster(stock);
            reason = reason.empty() || reason == stateReason[1] ? stateReason[1] : stateReason[2];
        }),
        nullptr);
    if (view)
        view->OpenPopup(UIPopups::Game);
    adsService->ShowRewardedAd();
}

}  // namespace game
