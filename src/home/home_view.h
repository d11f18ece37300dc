#pragma once

#include "common/ui_popups.h"
#include "engine/core/object.h"
#include "game_screen/quit_popup.h"
#include "game_screen/settings_popup.h"
#include "home/daily_gift.h"
#include "home/home_scene.h"
#include "home/level_select.h"
#include "home/rate_us.h"
#include "home/store_notice.h"

namespace game {

// Switches the home scene's popups.
class HomeView : public engine::Component {
public:
    HomeScene* homeScene = nullptr;
    SettingsPopup* settingsPopup = nullptr;
    LevelSelect* levelSelect = nullptr;
    RateUs* rateUsPopup = nullptr;
    DailyGift* dailyGiftPopup = nullptr;
    StoreNotice* noticePopup = nullptr;
    // Yes-or-no popups: leave the game; reset the progress, asked twice.
    QuitPopup* quitGamePopup = nullptr;
    QuitPopup* resetPopup = nullptr;
    QuitPopup* resetConfirmPopup = nullptr;

    HomeScene* GetHomeScene() const { return homeScene; }
    SettingsPopup* GetSettingsPopup() const { return settingsPopup; }
    LevelSelect* GetLevelSelect() const { return levelSelect; }
    RateUs* GetRateUsPopup() const { return rateUsPopup; }
    DailyGift* GetDailyGiftPopup() const { return dailyGiftPopup; }
    StoreNotice* GetNoticePopup() const { return noticePopup; }

    // Main hides every popup; the others show one popup over whatever is open.
    void OpenPopup(UIPopups popup);
    // Whether any popup of the home screen is showing.
    bool AnyPopupOpen() const;
};

}  // namespace game
