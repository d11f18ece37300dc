#pragma once

#include <array>
#include <functional>
#include <string>

#include "engine/core/object.h"
#include "engine/ui/animator.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "gameplay/star_level.h"
#include "player/booster.h"

namespace game {

// The result popup of a level, won or lost: title, stars, level, score, the ways on and the
// booster offered for a rewarded video.
class Cleared : public engine::Component {
public:
    engine::GameObject* frame = nullptr;
    engine::Image* banner = nullptr;
    std::array<engine::Sprite, 2> bannerWinLose{};
    engine::Text* txtTitlePopup = nullptr;
    std::array<std::string, 2> nameTitle{"Cleared!", "Defeated!"};
    std::array<engine::GameObject*, 3> stars{};
    engine::Text* txtLevel = nullptr;
    engine::Text* txtScore = nullptr;
    // The row of stars of a win; a defeat shows why it ended in its place.
    engine::GameObject* starRow = nullptr;
    engine::GameObject* reasonRow = nullptr;
    engine::Text* txtReason = nullptr;
    std::string reasonLost = "The tray is full";
    engine::GameObject* btnNext = nullptr;
    // Home and Replay share the bottom row; Next sits above it when there is one.
    std::array<engine::GameObject*, 2> secondaryButtons{};
    float secondaryY = 60.0f;
    // The panel is as tall as what it shows: the rows from the top down to the score, or to the
    // bonus offer, then the buttons.
    float frameWidth = 940.0f;
    float contentBottom = 650.0f;
    float contentBottomWithBonus = 880.0f;
    float buttonsGap = 40.0f;
    float buttonsHeight = 210.0f;
    float buttonsHeightWithNext = 400.0f;
    engine::GameObject* bonusArea = nullptr;
    engine::Image* boosterBonus = nullptr;
    // Indexed by Booster.
    std::array<engine::Sprite, kBoosterCount> boostersImage{};
    engine::Button* btnBonus = nullptr;
    engine::Animator* animBonusButton = nullptr;
    Booster booster = Booster::remove;
    // The seconds between two stars flying in.
    float starDelay = 0.3f;

    std::function<void(Booster)> OnButtonBonusBooster;
    std::function<void()> OnButtonHome;
    std::function<void()> OnButtonReplay;
    std::function<void()> OnButtonNext;

    // The panel grows in, then the won stars fly to their places one after another.
    void ShowPopup();
    // Fills the popup for a win or a defeat; the bonus shows only while an ad is ready.
    void ChangeDetailCompleteLevelPopup(bool isWin, StarLevel Star, int level, int score,
                                        int bonusBooster, bool isLoadRewardSuccess, bool lastLevel);
    // Takes the bonus once: the button goes inert before the offer is raised.
    void ButtonBonusBooster();
    void ButtonHome();
    void ButtonReplay();
    void ButtonNext();

private:
    std::array<engine::Vec2, 3> starRest{};
    bool haveStarRest = false;
};

}  // namespace game
