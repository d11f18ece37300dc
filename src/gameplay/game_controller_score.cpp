/*
 * Shows score events on the HUD: the text, the floating points, the combo sound and the fill of
 * the star bar.
 */
#include "audio/audio_game.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_scene.h"
#include "gameplay/game_view.h"

namespace game {

void GameController::ComboInTimeline(const rules::Event& added, engine::Vec2 at) {
    GameScene* hud = view ? view->gameScene : nullptr;
    if (hud) {
        hud->ShowScore(added.total);
        hud->FloatScore(at, added.value, added.slot);
    }
    if (audioGame)
        audioGame->PlayCombo();
    ShowScoreAndStars(added.total);
}

void GameController::MilestoneScore() {
    if (!game || !view || !view->gameScene)
        return;
    const rules::StarBands& bands = game->Bands();
    view->gameScene->SetPositionStar(bands.fill);
}

void GameController::ShowScoreAndStars(int newScore) {
    if (!game || !view || !view->gameScene)
        return;
    // The bar's target is a fraction of maxScore: 300 of 1200 gives 0.25. The cast keeps integer
    // division from turning that into 0.
    view->gameScene->targetfill = float(newScore) / game->Bands().maxScore;
}

}  // namespace game
