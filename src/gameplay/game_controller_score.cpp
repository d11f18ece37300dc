#include "audio/audio_game.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_scene.h"
#include "gameplay/game_view.h"

namespace game {

engine::Routine GameController::ComboInTimeline(engine::Vec2 at) {
    co_await engine::Seconds(model.timeDestroyCard);
    GameScene* hud = view ? view->gameScene : nullptr;
    const int points = rules::TriplePoints(comboPlus);
    score += points;
    if (hud) {
        hud->ShowScore(score);
        hud->FloatScore(at, points, comboPlus);
    }
    if (audioGame)
        audioGame->PlayCombo();
    comboPlus = rules::NextComboLevel(comboPlus);
    if (comboPlus == 2)
        x2 += 1;
    else if (comboPlus == 3)
        x3 += 1;
    else if (comboPlus == 4)
        x4 += 1;
    ShowScoreAndStars(score);
    if (hud)
        hud->ChangeTimeline(comboPlus, [this] { comboPlus = 1; });
}

void GameController::MilestoneScore(int min) {
    bands = rules::StarBands::ForLevel(currentLevel, min);
    minScore = bands.minScore;
    maxScore = bands.maxScore;
    withinOneStar = bands.one;
    withinTwoStar = bands.two;
    withinThreeStar = bands.three;
    fillone = bands.fill[0];
    filltwo = bands.fill[1];
    fillthree = bands.fill[2];
    if (view && view->gameScene)
        view->gameScene->SetPositionStar({fillone, filltwo, fillthree});
}

void GameController::ShowScoreAndStars(int newScore) {
    const float f = float(newScore) / maxScore;
    fillScore = f;
    GameScene* hud = view ? view->gameScene : nullptr;
    if (hud)
        hud->targetfill = f;
    const StarLevel reached = StarLevel(int(bands.Reached(newScore)));
    if (reached == StarLevel::none) {
        model.Star = StarLevel::none;
        return;
    }
    if (reached == model.Star)
        return;
    model.Star = reached;
    if (hud)
        hud->GetStar();
}

}  // namespace game
