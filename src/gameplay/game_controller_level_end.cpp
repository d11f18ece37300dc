/*
 * Runs everything between the moment a level is decided and the next scene or popup.
 * ClearedAllCard and GameOver are started by the Won and Lost events; each latches isLevelEnd,
 * waits for the last animations, logs the run and then branches by daily challenge and mode.
 * Adventure results are stored before a popup opens, so the buttons further down mostly pick a
 * scene, an ad or a popup. Revived is the one way back into the same attempt, and it has to
 * release the latch. Ranked and daily runs finish in the name entry, where OnButtonSaveName
 * records the score.
 */
#include <algorithm>

#include "ads_analytics/ads_service.h"
#include "ads_analytics/tracking_service.h"
#include "audio/audio_game.h"
#include "audio/audio_service.h"
#include "common/display_service.h"
#include "common/world_leaderboard.h"
#include "engine/core/runtime.h"
#include "engine/tween/tween.h"
#include "gameplay/cleared.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_scene.h"
#include "gameplay/game_view.h"
#include "gameplay/gift_booster.h"
#include "gameplay/run_log.h"
#include "gameplay/username.h"
#include "platform/platform.h"
#include "player/bounded.h"
#include "player/local_leaderboard.h"
#include "player/player_service.h"

namespace game {
namespace {

constexpr const char* kTutorialWin = "Nice!";
constexpr const char* kTutorialLoss = "Tray full — try again";

}  // namespace

// Levels count from 0, so with 10 levels this holds at currentLevel 9.
bool GameController::IsLastLevel() const {
    return currentLevel == int(model.LevelsOf(model.Mode).size()) - 1;
}

// While isLevelEnd is set, ButtonBooster ignores presses and a second GameOver returns at once.
// Revived clears it again.
void GameController::BeginLevelEnd() {
    isLevelEnd = true;
    if (view)
        view->BeginLevelEnd();
}

engine::Routine GameController::ClearedAllCard() {
    BeginLevelEnd();
    GameScene* hud = view ? view->gameScene : nullptr;
    if (model.Mode == GameMode::Tutorial && hud)
        hud->ShowMessage(kTutorialWin);
    // The last flight and the last triple's score step both end inside this wait.
    co_await engine::Seconds(model.timeMovingCard + model.timeDestroyCard + 0.1f);
    engine::Tweens(Object()).StopAll();
    // Stopped, the combo timeline shows no end of its chain.
    if (hud)
        hud->StopTimeline();
    // Settle's events go through Present like those of a move, and this must come before the log
    // and the saves below, which read the final score.
    Present(game->Settle());
    // The last triple's points are in; the level end's rewards are not part of the attempt.
    if (RunLog* log = GetRuntime().FindSystem<RunLog>())
        log->Decided(RunFigures());
    // The daily challenge is tested before the mode, so none of the mode's progress is written for
    // it.
    if (daily) {
        RecordRunLevel();
        OpenNameEntry(false);
        co_return;
    }
    switch (model.Mode) {
        case GameMode::Rank:
            // The last ranked level ends the run, so no next level, score or stock is stored for
            // it; the name entry takes over.
            if (IsLastLevel()) {
                RecordRunLevel();
                OpenNameEntry(false);
                co_return;
            }
            {
                // The inner block ends the group before the scene reloads, so the next level finds
                // its number, the carried score and the remaining stock already written.
                const auto group = playerService->Group();
                RecordRunLevel();
                playerService->SetCurrentLevel(SaturatingAdd(currentLevel, 1));
                playerService->SaveDataRankMode(game->Score(), game->GetStock());
                // From the third level on, since levels count from 0.
                if (!playerService->IsRate() && currentLevel >= 2)
                    playerService->SetRate();
            }
            if (view)
                view->ReLoadScene();
            co_return;
        case GameMode::Adventure: {
            // Every fifth level pays a gift: currentLevel 4 gives 5 % 5 == 0, and so does 9, while
            // 5 gives 6 % 5 == 1 and leaves -1 for no gift. It is drawn here, ahead of the saves,
            // so that it can be stored with the win.
            const int gift = (currentLevel + 1) % 5 == 0 ? int(DrawLevelGift()) : -1;
            {
                // The win and all it pays out land together: a quit during the gift keeps it.
                const auto group = playerService->Group();
                playerService->SetWinningStreak(
                    SaturatingAdd(playerService->GetWinningStreak(), 1));
                // This brings the highest level up to the one just won; SaveStarOnLevel below then
                // moves it one further. A replay of an older level leaves it alone.
                if (!IsLastLevel() && playerService->GetHighestLevel() <= currentLevel)
                    playerService->SetHighestLevel(currentLevel);
                // The gift is added to a copy, so the attempt's own stock does not contain it.
                // That is why CompleteLevel refreshes the badge from StoredStock.
                BoosterStock stock = game->GetStock();
                if (gift >= 0)
                    stock[size_t(gift)] += 1;
                playerService->SaveQuantityBoosterAdventure(stock);
                // The best score has to be set before SaveStarOnLevel, which reads it back for
                // tracking.
                playerService->SetBestScoreByLevel(currentLevel, game->Score());
                SaveStarOnLevel(true, int(game->Stars()));
            }
            StartRoutine(CompleteLevel(gift));
            co_return;
        }
        case GameMode::Tutorial:
            // One more beat keeps the win message on screen before the scene changes.
            co_await engine::Seconds(model.timeLossBeat);
            if (trackingService) {
                const rules::Stock& used = game->Used();
                trackingService->TrackingTutorialStep(currentLevel, used[0], used[1], used[2],
                                                      used[3]);
            }
            if (IsLastLevel()) {
                {
                    // The last lesson hands the player over to Adventure, starting from level 0.
                    const auto group = playerService->Group();
                    playerService->SetGameMode(int(GameMode::Adventure));
                    playerService->SetHighestLevel(0);
                }
                if (view)
                    view->GoToHome();
                co_return;
            }
            {
                const auto group = playerService->Group();
                playerService->SetCurrentLevel(SaturatingAdd(currentLevel, 1));
                playerService->SetHighestLevel(currentLevel);
            }
            if (view)
                view->ReLoadScene();
            co_return;
    }
}

// Takes the drawn booster's index, or -1 for no gift. By now ClearedAllCard has stored the result,
// so this routine only shows it: first the gift, then the Cleared popup.
engine::Routine GameController::CompleteLevel(int gift) {
    GameScene* hud = view ? view->gameScene : nullptr;
    if (gift >= 0) {
        if (view && view->giftBoosterPopups && hud) {
            engine::GameObject* badge = hud->areaQuantityBooster[size_t(gift)];
            const engine::Vec2 target = badge ? badge->WorldPosition() : engine::Vec2{};
            // The badge's position is the gift's target, or the origin when there is no badge. The
            // count on the HUD changes only when the popup calls back, although the stock already
            // holds the gift.
            view->giftBoosterPopups->ShowGiftBooster(
                Booster(gift), target, [this, hud] { hud->ChangeQuantityBooster(StoredStock()); });
            view->OpenPopup(UIPopups::GiftBooster);
        }
        co_await engine::Seconds(1.5);
    }
    if (audioGame)
        audioGame->PlayWin();
    if (view && displayService)
        view->AvoidCutouts(displayService->SafeArea());
    // The popup is filled in before it opens, so it never shows with the details of an earlier
    // result.
    if (view && view->clearedPopups)
        view->clearedPopups->ChangeDetailCompleteLevelPopup(
            true, StarLevel(int(game->Stars())), currentLevel, game->Score(), numberBonusBooster,
            isLoadRewardSuccess, IsLastLevel());
    if (view)
        view->OpenPopup(UIPopups::Cleared);
}

engine::Routine GameController::GameOver() {
    // One loss per attempt: a card landing after the level was decided (lost, or cleared)
    // decides nothing more.
    if (isLevelEnd)
        co_return;
    BeginLevelEnd();
    if (audioService)
        audioService->Vibrate();
    if (view && view->gameScene) {
        // The capacity is read from the running tray, so a slot unlocked during the attempt is
        // included.
        view->gameScene->ShowVFXFullSlotOnBar(game->GetTray().Capacity());
        if (model.Mode == GameMode::Tutorial)
            view->gameScene->ShowMessage(kTutorialLoss);
    }
    if (audioGame)
        audioGame->PlayLose();
    // The player sees what filled the tray, from the last card's landing, before its cards go
    // and the end's popup opens.
    co_await engine::Seconds(
        std::max(model.timeShowPopup, model.timeMovingCard + model.timeLossBeat));
    for (int i = 0; i < TraySize(); ++i) {
        engine::GameObject* object = &TrayCard(i)->Object();
        // Each card shrinks over timeDestroyCard, and the wait after the loop has the same length,
        // so the tray is empty to the eye before anything opens.
        engine::Tweens(*object).ScaleTo(object, {0, 0}, model.timeDestroyCard);
    }
    co_await engine::Seconds(model.timeDestroyCard);
    if (RunLog* log = GetRuntime().FindSystem<RunLog>())
        log->Decided(RunFigures());
    if (model.Mode == GameMode::Rank || daily) {
        // The run ends here: neither its score nor its stock is written, and the daily
        // challenge offers no revive.
        RecordRunLevel();
        OpenNameEntry(true);
        co_return;
    }
    // A lost lesson is simply played again: no popup, no score, no streak.
    if (model.Mode == GameMode::Tutorial) {
        playerService->SetCurrentLevel(currentLevel);
        if (view)
            view->ReLoadScene();
        co_return;
    }
    // The defeat's score, level and streak land together.
    const auto group = playerService->Group();
    // The group lives until the routine ends, so the streak reset in SaveStarOnLevel at the bottom
    // still belongs to it. Moving that call out of this scope would split the save.
    playerService->SetCurrentLevel(currentLevel);
    playerService->SetBestScoreByLevel(currentLevel, game->Score());
    // Filled in even when the Revive popup comes first, because ButtonXRevive opens the Cleared
    // popup without setting its details.
    if (view && view->clearedPopups)
        view->clearedPopups->ChangeDetailCompleteLevelPopup(false, StarLevel::none, currentLevel,
                                                            game->Score(), numberBonusBooster,
                                                            isLoadRewardSuccess, false);
    // A revive is offered once: isRevive is set with the offer, not with its acceptance, so the
    // next loss in this attempt goes straight to the Cleared popup.
    if (isLoadRewardSuccess && !isRevive) {
        isRevive = true;
        if (view)
            view->OpenPopup(UIPopups::Revive);
    } else if (view) {
        view->OpenPopup(UIPopups::Cleared);
    }
    SaveStarOnLevel(false, int(game->Stars()));
}

// Closes the books on an Adventure attempt; other modes return untouched. A loss settles the
// winning streak and stops there, so numberStar counts only for a win. Callers store the best
// score first.
void GameController::SaveStarOnLevel(bool isClear, int numberStar) {
    if (model.Mode != GameMode::Adventure)
        return;
    PlayerService& player = *playerService;
    if (trackingService) {
        const rules::Figures f = game->GetFigures();
        trackingService->TrackingBooster(1, player.GetMaxStage(), player.GetUserDay(), currentLevel,
                                         f.used[0], f.used[1], f.used[2], f.used[3],
                                         isClear ? "win" : "lose",
                                         reason.empty() ? stateReason[3] : reason);
        trackingService->TrackingScoreCombo(player.GetMaxStage(), player.GetUserDay(), f.x2, f.x3,
                                            f.x4, currentLevel);
    }
    if (!isClear) {
        // The longest streak is brought up to date only when a streak breaks, and must be compared
        // before the reset: a streak of 5 against a maximum of 3 stores 5, then 0.
        if (player.GetMaxWinningStreak() < player.GetWinningStreak())
            player.SetMaxWinningStreak(player.GetWinningStreak());
        player.SetWinningStreak(0);
        return;
    }
    if (trackingService) {
        const double completeTime = GetRuntime().Clock().time - startTime;
        trackingService->TrackLevelEnd(int(model.Mode), player.GetMaxStage(), player.GetUserDay(),
                                       "win", currentLevel, player.GetMaxWinningStreak(),
                                       player.GetBestScoreByLevel(currentLevel), completeTime, 0);
    }
    // With the highest level at 7, winning level 3 again updates its stars and stops. With it at
    // 3, the same win raises it to 4, except on the last level, where it stays.
    const int h = player.GetHighestLevel();
    player.SetStars(currentLevel, uint8_t(numberStar));
    if (h > currentLevel)
        return;
    player.SetHighestLevel(IsLastLevel() ? currentLevel : SaturatingAdd(currentLevel, 1));
    if (player.GetMaxStage() < currentLevel)
        player.SetMaxStage(currentLevel);
}

void GameController::ButtonRevive() {
    if (audioGame)
        audioGame->PlayButton1();
    if (!adsService)
        return;
    // Both callbacks must be in place before the ad is shown. The first one resumes the attempt,
    // the second one falls back to the Cleared popup, and WhileAlive ties both to this controller.
    adsService->InitRewardedAd(WhileAlive([this] { Revived(); }),
                               WhileAlive([this] { ButtonXRevive(); }));
    adsService->ShowRewardedAd();
}

void GameController::Revived() {
    if (!game)
        return;
    // The rules send the whole tray back to the board.
    const rules::Game::Outcome revive = Play(rules::MoveKind::Revive);
    // A refused revive leaves the level decided, with isLevelEnd still set.
    if (!revive.Ok())
        return;
    // Cleared before the events are presented, so the attempt is open again by then. Left set, it
    // would make the next GameOver return without showing the loss, and boosters would stay dead.
    isLevelEnd = false;
    if (view)
        view->EndLevelEnd();
    Present(revive.events);
    if (view && view->gameScene)
        view->gameScene->ContinueCombo();
    if (view)
        view->OpenPopup(UIPopups::Game);
}

void GameController::ButtonXRevive() {
    if (view && displayService)
        view->AvoidCutouts(displayService->SafeArea());
    if (view)
        view->OpenPopup(UIPopups::Cleared);
}

// Stores nothing: the reload starts from whatever level the player service already holds.
void GameController::ButtonReplayLevel() {
    if (audioGame)
        audioGame->PlayButton1();
    if (view)
        view->ReLoadScene();
}

void GameController::ButtonNextLevel() {
    if (audioGame)
        audioGame->PlayButton1();
    // An Adventure win does not move the current level itself; this button does, and it has to
    // happen before the reload.
    playerService->SetCurrentLevel(SaturatingAdd(currentLevel, 1));
    if (view)
        view->ReLoadScene();
}

void GameController::OnButtonQuitToExitGame() {
    // A run left without a name is over; its ticket is spent.
    if (worldBoard && runInPlay)
        worldBoard->EndRun();
    if (view)
        view->GoToHome();
}

// Draws from the runtime's shared generator, and only on levels that pay a gift, so other wins
// leave its sequence alone. At least one kind must be marked levelGift, or there is nothing to
// index.
Booster GameController::DrawLevelGift() {
    const std::vector<Booster> kinds = BoostersWhere(&BoosterKind::levelGift);
    return kinds[size_t(GetRuntime().Rng().Range(0, int(kinds.size())))];
}

void GameController::ButtonGetBoosterAdsRewars(Booster bonusBooster) {
    if (audioGame)
        audioGame->PlayButton1();
    if (!adsService)
        return;
    adsService->InitRewardedAd(WhileAlive([this, bonusBooster] {
                                   // After the level: to the stored stock, not the attempt's.
                                   BoosterStock stock = StoredStock();
                                   stock[size_t(bonusBooster)] += 1;
                                   playerService->SaveQuantityBoosterAdventure(stock);
                                   if (view && view->gameScene)
                                       view->gameScene->ChangeQuantityBooster(stock);
                                   // The reason goes out with the next booster tracking:
                                   // stateReason[0] if nothing was recorded yet, stateReason[2]
                                   // once there was something.
                                   reason = reason.empty() ? stateReason[0] : stateReason[2];
                               }),
                               WhileAlive([this] { OnButtonQuitToExitGame(); }));
    adsService->ShowRewardedAd();
}

void GameController::OpenNameEntry(bool lost) {
    if (!view)
        return;
    // The last name is filled in only where the field is empty, so typed text is kept, and without
    // raising the field's change notification. With no game the run shows a score of 0.
    if (Username* username = view->usernamePopups) {
        // The name entered last time stands ready.
        if (worldBoard && username->enterName && username->enterName->Value().empty())
            username->enterName->SetValueWithoutNotify(worldBoard->LastName());
        username->ShowRun(lost, game ? game->Score() : 0);
    }
    view->OpenPopup(UIPopups::Username);
}

void GameController::OnButtonSaveName(const std::string& name) {
    if (audioGame)
        audioGame->PlayButton1();
    const int score = game ? game->Score() : 0;
    const platform::Platform& p = GetRuntime().GetSystem<platform::PlatformLink>().platform;
    // Without preferences nothing is recorded, yet the button still leads home. The write group
    // closes with this block, before the scene changes.
    if (p.preferences) {
        // The local board, the name and the queued run land together.
        platform::WriteGroup group(*p.preferences);
        // This device's board keeps ranked runs; the daily challenge has its own world board.
        if (p.device && !daily)
            LocalLeaderboard(*p.preferences).Add(name, score, p.device->Today());
        if (worldBoard)
            worldBoard->FinishRun(name, score);
    }
    if (view)
        view->GoToHome();
}

}  // namespace game
