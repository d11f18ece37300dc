#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "common/game_mode.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/page_scroll.h"
#include "engine/ui/text.h"
#include "platform/device.h"
#include "player/booster.h"

namespace game {

// The home screen itself: the paged view with its tab bar and the buttons of the home page.
class HomeScene : public engine::Component {
public:
    static constexpr int kLeaderboardPage = 0;
    static constexpr int kHomePage = 1;
    static constexpr int kCollectionPage = 2;

    engine::GameObject* rectTransform = nullptr;
    engine::PageScroll* scrollRect = nullptr;
    int startingPage = kHomePage;
    std::vector<engine::GameObject*> tabGroup;
    // The highlight behind each tab, shown on the current page's tab.
    std::vector<engine::Image*> tabHighlights;
    // Each tab's label, in the accent colour on the current page's tab.
    std::vector<engine::Text*> tabLabels;
    // The panel behind the ranked and map buttons; the tutorial has none of them.
    engine::GameObject* stage = nullptr;
    // Where the play button sits, as a fraction of the page height: on the stage, or alone in
    // the middle of the free space during the tutorial.
    float playHeight = 0.40f;
    float tutorialPlayHeight = 0.30f;
    engine::GameObject* toggleRank = nullptr;
    // Today's daily challenge, beside the ranked control while a world leaderboard is configured.
    engine::GameObject* buttonDaily = nullptr;
    engine::Text* dailyLabel = nullptr;
    // The ranked control's width alone, and each one's width and offset when they share the row.
    float rankedWidth = 620.0f;
    float sharedWidth = 296.0f;
    float sharedOffset = 162.0f;
    engine::Text* totalStars = nullptr;
    engine::GameObject* buttonSelectLevel = nullptr;
    engine::Text* playLabel = nullptr;
    engine::GameObject* buttonPlay = nullptr;
    // The adventure's booster stock, indexed by Booster; a kind it keeps no count of has none.
    std::array<engine::GameObject*, kBoosterCount> boosterSlots{};
    std::array<engine::Text*, kBoosterCount> boosterCounts{};
    // Over the popups: where claimed boosters fly to their stock.
    engine::GameObject* flightLayer = nullptr;
    static constexpr float kFlightSeconds = 0.6f;

    std::function<void()> onButtonRanked;
    std::function<void()> onButtonDaily;
    std::function<void()> onButtonPlay;
    std::function<void()> onButtonSelectLevel;
    std::function<void()> onButtonSetting;

    // What the scene does once its widgets are wired: every tab shown, the starting page.
    void Created();
    // Paging, the ranked control and the map button exist only after the tutorial.
    void Initialize(GameMode gameMode);
    // Keeps the screen below the top inset (safe area in screen pixels).
    void AvoidCutouts(platform::PixelRect safeArea, float canvasScale);
    void ChangePage(int numberPage);
    void ChangeTab(int i);
    void SetTotalStarsOnMap(int number, int total);
    void SetPlayLabel(const std::string& label);
    void SetBoosterStock(const BoosterStock& stock);
    // The daily challenge's entry: shown (after the tutorial) with its words, or hidden.
    void SetDaily(bool shown, const std::string& label);
    // The picture of each of `kinds` flies from the one of `from` at its place to its stock, whose
    // count becomes the new one as it lands.
    void FlyBoosters(std::span<engine::Image* const> from, std::span<const Booster> kinds,
                     const BoosterStock& stock);
    void ButtonRanked();
    void ButtonDaily();
    void ButtonPlay();
    void ButtonSelectLevel();
    void ButtonSetting();

private:
    void HighlightTab(int page);
    // The ranked control alone on its row, or sharing it with the daily challenge.
    void LayOutModeRow();
    bool tutorial_ = false;
    bool dailyShown_ = false;
};

}  // namespace game
