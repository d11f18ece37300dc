/*
 * Carries a decided level to its next scene. ClearedAllCard and GameOver let the card animations
 * play out, then hand over to FinishClearedLevel or FinishLostLevel. Those two store the level to
 * play before they reload the scene, because the choice has to outlast it.
 */
#include "audio/audio_game.h"
#include "audio/audio_service.h"
#include "engine/core/runtime.h"
#include "engine/tween/tween.h"
#include "game_screen/game_view.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_scene.h"
#include "player/player_service.h"

namespace game {

engine::Routine GameController::ClearedAllCard() {
    isClicked = false;
    // The extra 0.1 s lets the last flight and removal end before StopAll would cut them short.
    co_await engine::Seconds(model.timeMovingCard + model.timeDestroyCard + 0.1f);
    engine::Tweens(Object()).StopAll();
    FinishClearedLevel();
}

engine::Routine GameController::GameOver() {
    isClicked = false;
    // A tray below its limit calls the loss off: with a limit of 7 and 6 cards, only isClicked is
    // restored.
    if (int(listCardOnTheTray.size()) < model.maxCardOnBar) {
        isClicked = true;
        co_return;
    }
    isGameOver = true;
    cards->GameOver(true);
    if (audioService)
        audioService->Vibrate();
    if (view && view->gameScene)
        view->gameScene->ShowVFXFullSlotOnBar(model.maxCardOnBar);
    for (Card* card : listCardOnTheTray) {
        engine::GameObject* object = &card->Object();
        engine::Tweens(*object).ScaleTo(object, {0, 0}, model.timeDestroyCard);
    }
    if (audioGame)
        audioGame->PlayLose();
    co_await engine::Seconds(model.timeShowPopup);
    FinishLostLevel();
}

// Until the result, revive and name-entry popups exist: a cleared level goes on to the next one
// of its mode (home after the last), a lost one is played again.
void GameController::FinishClearedLevel() {
    const int count = int(model.LevelsOf(model.Mode).size());
    // Levels count from 0: of 10, level 8 leads to 9, and 9 goes home.
    if (currentLevel + 1 < count) {
        playerService->SetCurrentLevel(currentLevel + 1);
        if (model.Mode == GameMode::Rank)
            playerService->SaveDataRankMode(score, rankBooster);
        if (view)
            view->ReLoadScene();
        return;
    }
    if (view)
        view->GoToHome();
}

void GameController::FinishLostLevel() {
    playerService->SetCurrentLevel(currentLevel);
    if (view)
        view->ReLoadScene();
}

}  // namespace game
