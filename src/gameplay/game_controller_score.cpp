#include <cmath>

#include "audio/audio_game.h"
#include "game_screen/game_view.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_scene.h"

namespace game {

engine::Routine GameController::ComboInTimeline(engine::Vec2 at) {
    co_await engine::Seconds(model.timeDestroyCard);
    GameScene* hud = view ? view->gameScene : nullptr;
    score += 3 * comboPlus;
    if (hud) {
        hud->ShowScore(score);
        hud->FloatScore(at, 3 * comboPlus, comboPlus);
    }
    if (audioGame)
        audioGame->PlayCombo();
    comboPlus = comboPlus > 3 ? 4 : comboPlus + 1;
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
    const float L = float(currentLevel);
    minScore = float(min);
    maxScore = 36.0f * L + 90.0f;
    withinOneStar = {minScore, (minScore + maxScore) / 3.0f};
    withinTwoStar = {withinOneStar[1] + 1.0f, std::floor((minScore + maxScore) * 0.5f)};
    withinThreeStar = {withinTwoStar[1] + 1.0f, maxScore};
    fillone = withinOneStar[0] / maxScore;
    filltwo = withinTwoStar[0] / maxScore;
    fillthree = withinThreeStar[0] / maxScore;
    if (view && view->gameScene)
        view->gameScene->SetPositionStar({fillone, filltwo, fillthree});
}

void GameController::ShowScoreAndStars(int newScore) {
    const float f = float(newScore) / maxScore;
    fillScore = f;
    GameScene* hud = view ? view->gameScene : nullptr;
    if (hud)
        hud->targetfill = f;
    const StarLevel reached = f > fillthree ? StarLevel::three
                              : f > filltwo ? StarLevel::two
                              : f > fillone ? StarLevel::one
                                            : StarLevel::none;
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
