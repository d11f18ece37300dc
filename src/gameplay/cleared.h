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
#include "gameplay/booster.h"
#include "gameplay/star_level.h"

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
    engine::GameObject* btnNext = nullptr;
    // Home and Replay: they move up into Next's place when there is no next level to offer.
    std::array<engine::GameObject*, 2> secondaryButtons{};
    float secondaryY = 60.0f;
    float secondaryYWithoutNext = 175.0f;
    engine::GameObject* bonusArea = nullptr;
    engine::Image* boosterBonus = nullptr;
    std::array<engine::Sprite, 4> boostersImage{};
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
