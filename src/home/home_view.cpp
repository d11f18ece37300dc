#include "home/home_view.h"

namespace game {
namespace {

void Show(engine::Component* popup, bool shown) {
    if (popup)
        popup->Object().SetActive(shown);
}

}  // namespace

void HomeView::OpenPopup(UIPopups popup) {
    switch (popup) {
        case UIPopups::Main:
            Show(settingsPopup, false);
            Show(levelSelect, false);
            Show(rateUsPopup, false);
            Show(dailyGiftPopup, false);
            Show(noticePopup, false);
            break;
        case UIPopups::LevelSelect:
            Show(levelSelect, true);
            levelSelect->ShowPopup();
            break;
        case UIPopups::Settings:
            Show(settingsPopup, true);
            settingsPopup->EnableButtonQuit();
            settingsPopup->ShowPopup();
            break;
        case UIPopups::Rateus:
            Show(rateUsPopup, true);
            rateUsPopup->ShowPopup();
            break;
        case UIPopups::DailyGift:
            Show(dailyGiftPopup, true);
            dailyGiftPopup->ShowPopup();
            break;
        case UIPopups::Notice:
            Show(noticePopup, true);
            noticePopup->ShowPopup();
            break;
        default:
            break;
    }
}

}  // namespace game
