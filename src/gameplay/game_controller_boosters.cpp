#include "ads_analytics/ads_service.h"
#include "audio/audio_game.h"
#include "engine/ui/animator.h"
#include "game_screen/game_view.h"
#include "gameplay/boosters_popups.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_scene.h"
#include "player/player_service.h"
#include "rules/boosters.h"

namespace game {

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
    if (used)
        StartRoutine(SetAnimBooster(boosterName[size_t(booster)]));
}

namespace {

void Dispatch(GameController& c, Booster b) {
    // The level is decided: a booster has nothing left to change, and its offer must not open.
    if (c.isLevelEnd)
        return;
    if (c.audioGame)
        c.audioGame->PlayButton1();
    switch (c.model.Mode) {
        case GameMode::Adventure:
            c.ControlAdventureBooster(b);
            break;
        case GameMode::Rank:
            c.ControlRankBooster(b);
            break;
        case GameMode::Tutorial:
            c.UseBoosterAnimated(b, nullptr);
            // Slot too: its button hides itself, and the dim must not outlive the lesson.
            if (c.view && c.view->gameScene)
                c.view->gameScene->HideFocusParent(c.currentLevel);
            break;
    }
}

}  // namespace

void GameController::ButtonRemove() {
    Dispatch(*this, Booster::remove);
}
void GameController::ButtonUndo() {
    Dispatch(*this, Booster::undo);
}
void GameController::ButtonShuffle() {
    Dispatch(*this, Booster::shuffle);
}
void GameController::ButtonSlot() {
    Dispatch(*this, Booster::slot);
}

namespace {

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
            if (booster == Booster::slot) {
                UseBooster(Booster::slot, nullptr);
                if (view)
                    view->OpenPopup(UIPopups::Game);
                return;
            }
            std::array<int, 4>& stock =
                model.Mode == GameMode::Rank ? rankBooster : adventureBooster;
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
