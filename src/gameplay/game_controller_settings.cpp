/*
 * Handles the pause-side buttons: settings, quit and restart. Quit and Restart only open a
 * question; the Yes handlers act on it, and both call ChargeLeaving before the scene goes, since
 * the attempt's stock is read from the running game. The remaining methods pass settings on to
 * SettingsActions.
 */
#include "audio/audio_game.h"
#include "common/world_leaderboard.h"
#include "game_screen/quit_popup.h"
#include "game_screen/settings_actions.h"
#include "game_screen/settings_popup.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_view.h"
#include "player/player_service.h"

namespace game {

void GameController::ButtonSettings() {
    if (audioGame)
        audioGame->PlayButton1();
    if (!view)
        return;
    view->OpenPopup(UIPopups::Settings);
    if (view->settingsPopups && playerService)
        view->settingsPopups->LoadSetting(playerService->GetMusicVolume(),
                                          playerService->GetSoundVolume());
}

void GameController::ButtonQuit() {
    if (audioGame)
        audioGame->PlayButton1();
    if (view)
        view->OpenPopup(UIPopups::Quit);
}

void GameController::ButtonX() {
    if (audioGame)
        audioGame->PlayButton2();
    if (view)
        view->OpenPopup(UIPopups::Game);
}

void GameController::ButtonYesQuit() {
    if (audioGame)
        audioGame->PlayButton2();
    ChargeLeaving();
    OnButtonQuitToExitGame();
}

void GameController::ButtonRestart() {
    if (audioGame)
        audioGame->PlayButton1();
    if (!view)
        return;
    if (view->restartPopups && view->restartPopups->hint) {
        // The warning depends on the mode because a ranked restart costs the whole run, not just
        // this level.
        view->restartPopups->hint->SetText(
            model.Mode == GameMode::Rank ? "Your ranked run starts over\nfrom its first level."
                                         : "You will lose your progress\nin this level.");
    }
    view->OpenPopup(UIPopups::Restart);
}

void GameController::ButtonYesRestart() {
    if (audioGame)
        audioGame->PlayButton2();
    ChargeLeaving();
    if (model.Mode == GameMode::Rank && playerService) {
        // Leaving a ranked level gives up the run, so starting again starts a new run, with the
        // next ticket when there is one.
        const auto group = playerService->Group();
        // The level, score and stock of the run are reset together, and the group closes before
        // the reload reads them. Other modes skip this and reload with their stored level.
        playerService->SetCurrentLevel(0);
        playerService->SaveDataRankMode(0, {});
        if (worldBoard)
            worldBoard->BeginRun(WorldLeaderboard::RunKind::Rank);
    }
    if (view)
        view->ReLoadScene();
}

// Only a normal Adventure attempt writes its stock here. If 3 hints became 2 during play, 2 is
// what remains after quitting or restarting. Ranked and daily runs leave the Adventure stock
// untouched.
void GameController::ChargeLeaving() {
    // The boosters spent in the attempt stay spent.
    if (model.Mode == GameMode::Adventure && !daily && playerService && game)
        playerService->SaveQuantityBoosterAdventure(game->GetStock());
}

void GameController::OpenTerm() {
    // SettingsActions is built anew for each call from the controller's services and holds nothing
    // between calls.
    SettingsActions{audioGame, playerService, audioService, gameService}.OpenTerm();
}

void GameController::OpenPrivacy() {
    SettingsActions{audioGame, playerService, audioService, gameService}.OpenPrivacy();
}

void GameController::SaveMusicVolume(float volume) {
    SettingsActions{audioGame, playerService, audioService, gameService}.SaveMusicVolume(volume);
}

void GameController::SaveSoundVolume(float volume) {
    SettingsActions{audioGame, playerService, audioService, gameService}.SaveSoundVolume(volume);
}

}  // namespace game
