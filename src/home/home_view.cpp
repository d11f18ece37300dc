/*
 * Turns a popup choice into changes of the popup objects' active flags, then calls ShowPopup on
 * the one being opened. No separate record of what is open is kept: AnyPopupOpen reads the same
 * flags, so a popup closed by other code stops counting at once. A new popup therefore needs its
 * own case, a line under Main and an entry in AnyPopupOpen's list.
 */
#include "home/home_view.h"

namespace game {
namespace {

// A null popup is skipped, so Main also works on a view with only some popups wired.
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
            Show(quitGamePopup, false);
            Show(resetPopup, false);
            Show(resetConfirmPopup, false);
            break;
        case UIPopups::QuitGame:
            Show(quitGamePopup, true);
            if (quitGamePopup)
                quitGamePopup->ShowPopup();
            break;
        case UIPopups::ResetProgress:
            // Settings makes way for the reset question, as that question does for its
            // confirmation below, so the steps replace each other instead of stacking.
            Show(settingsPopup, false);
            Show(resetPopup, true);
            if (resetPopup)
                resetPopup->ShowPopup();
            break;
        case UIPopups::ResetConfirm:
            Show(resetPopup, false);
            Show(resetConfirmPopup, true);
            if (resetConfirmPopup)
                resetConfirmPopup->ShowPopup();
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

bool HomeView::AnyPopupOpen() const {
    const engine::Component* popups[] = {settingsPopup,  levelSelect,      rateUsPopup,
                                         dailyGiftPopup, noticePopup,      quitGamePopup,
                                         resetPopup,     resetConfirmPopup};
    for (const engine::Component* popup : popups) {
        // Reads the popup's own flag, the one Show sets, whatever the state of its parents.
        if (popup && popup->Object().ActiveSelf())
            return true;
    }
    return false;
}

}  // namespace game
