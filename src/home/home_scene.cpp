#include "home/home_scene.h"

#include "engine/core/runtime.h"
#include "engine/ui/ui_input.h"
#include "ui_kit/style.h"

namespace game {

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
