#include "home/home_scene.h"

#include "engine/core/runtime.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_input.h"
#include "ui_kit/style.h"
#include "ui_kit/widgets.h"

namespace game {

void HomeScene::SetBoosterStock(const BoosterStock& stock) {
    for (size_t i = 0; i < boosterCounts.size(); ++i) {
        if (boosterCounts[i])
            boosterCounts[i]->SetText(std::to_string(stock[i]));
    }
}

void HomeScene::FlyBoosters(std::span<engine::Image* const> from, std::span<const Booster> kinds,
                            const BoosterStock& stock) {
    std::array<bool, kBoosterCount> flying{};
    for (size_t i = 0; i < kinds.size(); ++i) {
        const size_t b = size_t(kinds[i]);
        engine::GameObject* slot = boosterSlots[b];
        engine::Text* count = boosterCounts[b];
        if (!flightLayer || !slot || i >= from.size() || !from[i])
            continue;
        flying[b] = true;
        engine::GameObject* flight =
            &ui_kit::Emoji(flightLayer, "Flight" + std::to_string(i),
                           std::string(KindOf(kinds[i]).picture), {0.5f, 0.5f}, {0, 0}, 124)
                 ->Object();
        flight->SetWorldPosition(from[i]->Object().WorldPosition());
        // One after another, so the eye can follow each to its place.
        engine::Tweens(*flight)
            .MoveWorld(flight, slot->WorldPosition(), kFlightSeconds, engine::Ease::InOutQuad)
            .SetDelay(0.12f * float(i))
            .OnComplete([flight, slot, count, value = stock[b]] {
                if (count)
                    count->SetText(std::to_string(value));
                flight->Destroy();
                slot->SetLocalScale({1.25f, 1.25f});
                engine::Tweens(*slot).ScaleTo(slot, {1, 1}, 0.15f);
            });
    }
    // The other counts show the new stock at once.
    for (size_t b = 0; b < boosterCounts.size(); ++b) {
        if (boosterCounts[b] && !flying[b])
            boosterCounts[b]->SetText(std::to_string(stock[b]));
    }
}

void HomeScene::Created() {
    for (engine::GameObject* tab : tabGroup)
        tab->SetActive(true);
    if (scrollRect) {
        scrollRect->onPageChanged.AddListener([this](int page) { HighlightTab(page); });
        scrollRect->ChangePage(startingPage, false);
    }
    HighlightTab(startingPage);
    // The keyboard starts where the screen invites: the first Tab lands on Play.
    if (buttonPlay)
        GetRuntime().GetSystem<engine::UiInput>().SetDefaultFocus(buttonPlay);
}

void HomeScene::Initialize(GameMode gameMode) {
    const bool tutorial = gameMode == GameMode::Tutorial;
    tutorial_ = tutorial;
    LayOutModeRow();
    if (scrollRect)
        scrollRect->locked = tutorial;
    if (toggleRank)
        toggleRank->SetActive(!tutorial);
    if (buttonSelectLevel)
        buttonSelectLevel->SetActive(!tutorial);
    if (stage)
        stage->SetActive(!tutorial);
    if (buttonPlay) {
        const float height = tutorial ? tutorialPlayHeight : playHeight;
        engine::RectTransform rect = buttonPlay->rect;
        rect.anchorMin.y = rect.anchorMax.y = rect.pivot.y = height;
        buttonPlay->SetRect(rect);
    }
}

void HomeScene::SetDaily(bool shown, const std::string& label) {
    dailyShown_ = shown;
    if (dailyLabel && dailyLabel->text != label)
        dailyLabel->SetText(label);
    LayOutModeRow();
}

void HomeScene::LayOutModeRow() {
    const bool daily = dailyShown_ && !tutorial_;
    if (buttonDaily)
        buttonDaily->SetActive(daily);
    if (!toggleRank)
        return;
    const engine::Vec2 at = toggleRank->rect.anchoredPosition;
    const engine::Vec2 size = toggleRank->rect.sizeDelta;
    const float width = daily ? sharedWidth : rankedWidth;
    const float x = daily ? -sharedOffset : 0.0f;
    if (size.x == width && at.x == x)
        return;
    toggleRank->SetSizeDelta({width, size.y});
    toggleRank->SetAnchoredPosition({x, at.y});
    // The picture keeps its place at the button's left end.
    if (engine::GameObject* icon = toggleRank->FindChild("Icon")) {
        const float half = icon->rect.sizeDelta.x * 0.5f;
        icon->SetAnchoredPosition({-width * 0.5f + 30 + half, icon->rect.anchoredPosition.y});
    }
}

void HomeScene::AvoidCutouts(platform::PixelRect safeArea, float canvasScale) {
    if (!rectTransform)
        return;
    const float scale = canvasScale > 0 ? canvasScale : 1.0f;
    engine::Vec2 offsetMax = rectTransform->OffsetMax();
    offsetMax.y = -safeArea.y / scale;
    rectTransform->SetOffsets(rectTransform->OffsetMin(), offsetMax);
}

void HomeScene::ChangePage(int numberPage) {
    if (scrollRect)
        scrollRect->ChangePage(numberPage);
}

void HomeScene::ChangeTab(int i) {
    ChangePage(i);
}

void HomeScene::SetTotalStarsOnMap(int number, int total) {
    if (totalStars)
        totalStars->SetText(std::to_string(number) + "/" + std::to_string(total));
}

void HomeScene::SetPlayLabel(const std::string& label) {
    if (playLabel)
        playLabel->SetText(label);
}

void HomeScene::ButtonRanked() {
    if (onButtonRanked)
        onButtonRanked();
}

void HomeScene::ButtonDaily() {
    if (onButtonDaily)
        onButtonDaily();
}

void HomeScene::ButtonPlay() {
    if (onButtonPlay)
        onButtonPlay();
}

void HomeScene::ButtonSelectLevel() {
    if (onButtonSelectLevel)
        onButtonSelectLevel();
}

void HomeScene::ButtonSetting() {
    if (onButtonSetting)
        onButtonSetting();
}

void HomeScene::HighlightTab(int page) {
    for (size_t i = 0; i < tabHighlights.size(); ++i) {
        if (tabHighlights[i])
            tabHighlights[i]->Object().SetActive(int(i) == page);
    }
    for (size_t i = 0; i < tabLabels.size(); ++i) {
        if (tabLabels[i])
            tabLabels[i]->SetColor(int(i) == page ? ui_kit::kAccent : ui_kit::kSoftInk);
    }
}

}  // namespace game
