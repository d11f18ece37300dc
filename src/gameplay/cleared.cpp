/*
 * Fills the result popup for a win or a defeat, animates it in and forwards its buttons to
 * callbacks. ChangeDetailCompleteLevelPopup goes before ShowPopup, because ShowPopup flies in just
 * the stars that were left active.
 */
#include "gameplay/cleared.h"

#include "engine/tween/tween.h"
#include "ui_kit/pop_in.h"

namespace game {

void Cleared::ShowPopup() {
    PopIn(frame);
    // Resting places are read on the first show only. Later the stars may have been moved by this
    // animation, and reading them again could take a raised position for the resting one.
    if (!haveStarRest) {
        for (size_t i = 0; i < stars.size(); ++i)
            starRest[i] = stars[i] ? stars[i]->LocalPosition() : engine::Vec2{};
        haveStarRest = true;
    }
    for (size_t i = 0; i < stars.size(); ++i) {
        engine::GameObject* star = stars[i];
        if (!star || !star->ActiveSelf())
            continue;
        // Each star drops in from above, large, and settles in its place.
        const float delay = 0.1f + starDelay * float(i);
        // Zero scale keeps the star unseen at its raised start until its delay ends. The third
        // star waits 0.1 + 0.3 * 2 = 0.7 s and lands at 1.0 s.
        star->SetLocalPosition(starRest[i] + engine::Vec2{0, 260});
        star->SetLocalScale({0, 0});
        engine::Tweener& tweens = engine::Tweens(*star);
        tweens.MoveLocal(star, starRest[i], 0.3f, engine::Ease::OutBack).SetDelay(delay);
        tweens.ScaleTo(star, {1, 1}, 0.3f, engine::Ease::OutBack).SetDelay(delay);
    }
}

void Cleared::ChangeDetailCompleteLevelPopup(bool isWin, StarLevel Star, int level, int score,
                                             int bonusBooster, bool isLoadRewardSuccess,
                                             bool lastLevel) {
    const size_t look = isWin ? 0 : 1;
    if (banner)
        banner->SetSprite(bannerWinLose[look]);
    if (txtTitlePopup)
        txtTitlePopup->SetText(nameTitle[look]);
    // The star level serves as a count: a value of 2 on a win lights the first two stars, and a
    // defeat lights none.
    for (size_t i = 0; i < stars.size(); ++i) {
        if (stars[i])
            stars[i]->SetActive(isWin && int(i) < int(Star));
    }
    if (starRow)
        starRow->SetActive(isWin);
    if (txtReason)
        txtReason->SetText(reasonLost);
    if (reasonRow)
        reasonRow->SetActive(!isWin);
    // Levels count from zero, so level 0 reads as 1.
    if (txtLevel)
        txtLevel->SetText(std::to_string(level + 1));
    if (txtScore)
        txtScore->SetText(std::to_string(score));
    if (btnNext) {
        btnNext->SetActive(isWin);
        if (lastLevel)
            btnNext->SetActive(false);
    }
    // Read after the switch above, so a win on the last level counts as having no Next and gets
    // the shorter button area.
    const bool hasNext = btnNext && btnNext->ActiveSelf();
    for (engine::GameObject* button : secondaryButtons) {
        if (button)
            button->SetAnchoredPosition({button->rect.anchoredPosition.x, secondaryY});
    }
    booster = Booster(bonusBooster);
    if (boosterBonus && bonusBooster >= 0 && size_t(bonusBooster) < boostersImage.size()) {
        boosterBonus->SetSprite(boostersImage[size_t(bonusBooster)]);
        boosterBonus->SetNativeSize();
    }
    if (bonusArea)
        bonusArea->SetActive(isLoadRewardSuccess);
    if (frame) {
        // A win with Next and the bonus is 880 + 40 + 400 = 1320 tall; a defeat without the bonus
        // is 650 + 40 + 210 = 900.
        const float content = isLoadRewardSuccess ? contentBottomWithBonus : contentBottom;
        const float buttons = hasNext ? buttonsHeightWithNext : buttonsHeight;
        frame->SetSizeDelta({frameWidth, content + buttonsGap + buttons});
    }
}

void Cleared::ButtonBonusBooster() {
    if (animBonusButton)
        animBonusButton->SetBool("Get", true);
    if (btnBonus)
        btnBonus->interactable = false;
    if (OnButtonBonusBooster)
        OnButtonBonusBooster(booster);
}

void Cleared::ButtonHome() {
    if (OnButtonHome)
        OnButtonHome();
}

void Cleared::ButtonReplay() {
    if (OnButtonReplay)
        OnButtonReplay();
}

void Cleared::ButtonNext() {
    if (OnButtonNext)
        OnButtonNext();
}

}  // namespace game
