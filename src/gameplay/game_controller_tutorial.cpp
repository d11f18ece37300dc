#include "game_screen/game_view.h"
#include "gameplay/descibe_booster.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_scene.h"

namespace game {

void GameController::FocusBooster() {
    // The last tutorial level leaves the tray empty, whichever booster it teaches.
    if (currentLevel < int(model.levelsTutorial.size()) - 1)
        cards->GetCardsForTutorial(currentLevel);
    FocusBooster(currentLevel);
}

void GameController::FocusBooster(int levelTutorial) {
    GameScene* hud = view ? view->gameScene : nullptr;
    // Only the four boosters have a button and a description to focus.
    if (!hud || levelTutorial < 0 || size_t(levelTutorial) >= hud->buttonBooster.size())
        return;
    hud->FocusOnButtonBooster(levelTutorial);
    if (view->descibeBoosterPopups)
        view->descibeBoosterPopups->ChangeContentDescibeBooster(levelTutorial);
    view->OpenPopup(UIPopups::Describe);
}

}  // namespace game
