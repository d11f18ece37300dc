/*
 * Runs the home screen once its widget pointers have been filled in from outside: paging, tab
 * highlights, the row of mode buttons, booster counts and their flights. Widgets are checked for
 * null before use, apart from the entries of `tabGroup`, so a scene wired only in part skips what
 * it lacks. A page change comes back through the scroll's listener, which repaints the tabs. The
 * tutorial and daily flags are stored, so `Initialize` and `SetDaily` may come in either order and
 * still lay out the shared row correctly.
 */
#include "home/home_scene.h"

#include <algorithm>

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

// `from` and `kinds` are paired by index, and `stock` already holds the totals after the claim.
// The third picture (i = 2) waits 0.24 s and lands at 0.84 s.
void HomeScene::FlyBoosters(std::span<engine::Image* const> from, std::span<const Booster> kinds,
                            const BoosterStock& stock) {
    std::array<bool, kBoosterCount> flying{};
    for (size_t i = 0; i < kinds.size(); ++i) {
        const size_t b = size_t(kinds[i]);
        engine::GameObject* slot = boosterSlots[b];
        engine::Text* count = boosterCounts[b];
        // A kind skipped here stays unmarked in `flying`, so the last loop writes its count
        // instead of leaving it to wait for a landing that never comes.
        if (!flightLayer || !slot || i >= from.size() || !from[i])
            continue;
        flying[b] = true;
        engine::GameObject* flight =
            &ui_kit::Emoji(flightLayer, "Flight" + std::to_string(i),
                           std::string(KindOf(kinds[i]).picture), {0.5f, 0.5f}, {0, 0}, 124)
                 ->Object();
        // The flight hangs from its own layer, not from the source's parent, so the start is
        // copied in world coordinates.
        flight->SetWorldPosition(from[i]->Object().WorldPosition());
        // One after another, so the eye can follow each to its place.
        engine::Tweens(*flight)
            .MoveWorld(flight, slot->WorldPosition(), kFlightSeconds, engine::Ease::InOutQuad)
            .SetDelay(0.12f * float(i))
            .OnComplete([flight, slot, count, value = stock[b]] {
                // The number was copied into the callback because `stock` is only a reference and
                // the landing comes after this call has returned. Two flights of one kind both
                // write the same final total.
                if (count)
                    count->SetText(std::to_string(value));
                flight->Destroy();
                slot->SetLocalScale({1.25f, 1.25f});
                // The pulse runs on the slot's tweens, since the flight's own object is destroyed
                // just before.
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
    // Set directly as well, so the tabs are right even without a scroll to report the page.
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

namespace {

// A mode button at `width`: its picture at its left end and its label beside it. A button that
// shares its row gets a smaller picture and label, the same for both halves.
void FitModeButton(engine::GameObject* button, float width, bool shared) {
    if (!button)
        return;
    const engine::Vec2 size = button->rect.sizeDelta;
    if (size.x != width)
        button->SetSizeDelta({width, size.y});
    // Sharing at width 296, the picture is 80 wide, its centre lies at -148 + 18 + 40 = -90 and
    // the label starts 106 from the left. Alone, the picture follows the button's height: 165
    // gives about 102, and 130 is the ceiling.
    const float picture = shared ? 80.0f : std::min(size.y * 0.62f, 130.0f);
    const float margin = shared ? 18.0f : 30.0f;
    if (engine::GameObject* icon = button->FindChild("Icon")) {
        icon->SetSizeDelta({picture, picture});
        icon->SetAnchoredPosition({-width * 0.5f + margin + picture * 0.5f, 0});
    }
    if (engine::GameObject* area = button->FindChild("LabelArea")) {
        area->SetOffsets({margin + picture + (shared ? 8.0f : 10.0f), 8},
                         {shared ? -14.0f : -24.0f, -8});
        if (auto* label = area->FindChild("Label")
                              ? area->FindChild("Label")->GetComponent<engine::Text>()
                              : nullptr)
            label->SetFontSize(shared ? ui_kit::kWarm.fontSize * 0.72f : ui_kit::kWarm.fontSize);
    }
}

}  // namespace

void HomeScene::LayOutModeRow() {
    const bool daily = dailyShown_ && !tutorial_;
    if (buttonDaily)
        buttonDaily->SetActive(daily);
    if (!toggleRank)
        return;
    // With the default sizes the halves sit at -162 and +162, each 296 wide. That leaves a gap of
    // 28 and spans 620 in total, the same as the ranked button alone.
    const float x = daily ? -sharedOffset : 0.0f;
    if (toggleRank->rect.anchoredPosition.x != x)
        toggleRank->SetAnchoredPosition({x, toggleRank->rect.anchoredPosition.y});
    FitModeButton(toggleRank, daily ? sharedWidth : rankedWidth, daily);
    // Fitted even while hidden, so it has its shared size whenever it is shown.
    FitModeButton(buttonDaily, sharedWidth, true);
}

void HomeScene::AvoidCutouts(platform::PixelRect safeArea, float canvasScale) {
    if (!rectTransform)
        return;
    // The inset comes in screen pixels and the offset is in canvas units: 132 pixels at scale 1.5
    // move the top edge down by 88. A scale of zero or less counts as 1.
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
    // Tabs and pages share one numbering, so the index passes through unchanged.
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
    // A page outside the list turns every highlight off. Labels have a loop of their own, so the
    // two lists may differ in length.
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
