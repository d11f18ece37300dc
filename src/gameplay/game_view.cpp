/*
 * Switches the game screen's popups and stops the game clock while a pause popup is up. OpenPopup
 * first filters the request if a level end is running, then shows the popup, for some kinds after
 * pausing the scene or resetting its timeline. UIPopups::Game is the request to close everything
 * and play on. The paused flag mirrors the time scale, so clock changes belong in SetPaused.
 */
#include "gameplay/game_view.h"

#include "common/constants.h"
#include "engine/core/runtime.h"
#include "engine/ui/canvas.h"
#include "game_screen/quit_popup.h"
#include "game_screen/settings_popup.h"
#include "gameplay/boosters_popups.h"
#include "gameplay/cleared.h"
#include "gameplay/descibe_booster.h"
#include "gameplay/game_scene.h"
#include "gameplay/gift_booster.h"
#include "gameplay/revive.h"
#include "gameplay/username.h"

namespace game {
namespace {

// A null popup is skipped, so OpenPopup can go through its fields without checking each.
void SetShown(engine::Component* popup, bool shown) {
    if (popup)
        popup->Object().SetActive(shown);
}

// Shows a popup and plays its entrance.
template <typename Popup>
void Show(Popup* popup) {
    if (!popup)
        return;
    popup->Object().SetActive(true);
    popup->ShowPopup();
}

}  // namespace

void GameView::Awake() {
    if (!rectTransform)
        rectTransform = &Object();
}

void GameView::OnDestroy() {
    // A scene left from the pause must not leave the next one frozen.
    SetPaused(false);
}

// Acts only on a change: going from Settings to Quit asks for a pause twice but sets the time
// scale once.
void GameView::SetPaused(bool pause) {
    if (paused == pause)
        return;
    paused = pause;
    GetRuntime().SetTimeScale(pause ? 0.0f : 1.0f);
}

void GameView::OpenPopup(UIPopups popups) {
    if (levelEnding) {
        switch (popups) {
            case UIPopups::Game:
                // The end's popups stay, and so does the held timeline under them.
                SetPaused(false);
                SetShown(settingsPopups, false);
                SetShown(quitPopups, false);
                SetShown(restartPopups, false);
                SetShown(boostersPopups, false);
                SetShown(descibeBoosterPopups, false);
                SetShown(noticePopups, false);
                return;
            case UIPopups::Username:
            case UIPopups::Cleared:
            case UIPopups::Revive:
            case UIPopups::GiftBooster:
                // Leaves only this inner switch; the end's own popups are then opened by the
                // switch below.
                break;
            default:
                return;
        }
    }
    switch (popups) {
        case UIPopups::Game:
            // Reached only outside a level end, so the combo is not continued while the end's
            // popups are up.
            if (gameScene)
                gameScene->ContinueCombo();
            SetPaused(false);
            SetShown(settingsPopups, false);
            SetShown(quitPopups, false);
            SetShown(restartPopups, false);
            SetShown(boostersPopups, false);
            SetShown(usernamePopups, false);
            SetShown(clearedPopups, false);
            SetShown(descibeBoosterPopups, false);
            SetShown(revivePopup, false);
            SetShown(giftBoosterPopups, false);
            SetShown(noticePopups, false);
            break;
        case UIPopups::Settings:
            if (gameScene)
                gameScene->Pause();
            SetPaused(true);
            Show(settingsPopups);
            break;
        case UIPopups::Quit:
            if (gameScene)
                gameScene->Pause();
            SetPaused(true);
            // The confirmation takes the place of the settings popup it is opened from.
            SetShown(settingsPopups, false);
            Show(quitPopups);
            break;
        case UIPopups::Restart:
            if (gameScene)
                gameScene->Pause();
            SetPaused(true);
            SetShown(settingsPopups, false);
            Show(restartPopups);
            break;
        case UIPopups::Booster:
            if (gameScene)
                gameScene->Pause();
            // The scene is paused but the time scale is left alone, unlike for Settings, Quit and
            // Restart; Revive does the same.
            Show(boostersPopups);
            break;
        case UIPopups::Username:
            if (gameScene)
                gameScene->ResetTimeline();
            Show(usernamePopups);
            break;
        case UIPopups::Cleared:
            SetShown(revivePopup, false);
            Show(clearedPopups);
            break;
        case UIPopups::Describe:
            Show(descibeBoosterPopups);
            break;
        case UIPopups::Revive:
            if (gameScene)
                gameScene->Pause();
            Show(revivePopup);
            break;
        case UIPopups::GiftBooster:
            Show(giftBoosterPopups);
            break;
        case UIPopups::Notice:
            Show(noticePopups);
            break;
        default:
            break;
    }
}

// Goes by each popup's own active flag. The list names the same ten fields that the Game case
// above hides, so a new popup has to be added in both places.
bool GameView::AnyPopupOpen() const {
    const engine::Component* popups[] = {
        settingsPopups, quitPopups,           restartPopups, boostersPopups, usernamePopups,
        clearedPopups,  descibeBoosterPopups, revivePopup,   noticePopups,   giftBoosterPopups};
    for (const engine::Component* popup : popups) {
        if (popup && popup->Object().ActiveSelf())
            return true;
    }
    return false;
}

void GameView::AvoidCutouts(platform::PixelRect safeArea) {
    if (!rectTransform)
        return;
    // The inset comes in screen pixels; the view is laid out in canvas units.
    float pixelsPerUnit = 1.0f;
    // The nearest canvas above the view sets the scale; with none found, a pixel counts as one
    // unit.
    for (engine::GameObject* o = rectTransform->Parent(); o; o = o->Parent()) {
        if (auto* canvas = o->GetComponent<engine::Canvas>()) {
            pixelsPerUnit = canvas->Scale();
            break;
        }
    }
    // An inset of 90 pixels at a canvas scale of 1.5 is 60 units, giving a top offset of -60. A
    // scale of zero or less falls back to raw pixels rather than dividing by it.
    const float inset = pixelsPerUnit > 0 ? safeArea.y / pixelsPerUnit : safeArea.y;
    const engine::Vec2 max = rectTransform->OffsetMax();
    rectTransform->SetOffsets(rectTransform->OffsetMin(), {max.x, -inset});
}

void GameView::GoToHome() {
    GetRuntime().LoadScene("Home");
}

void GameView::ReLoadScene() {
    GetRuntime().LoadScene("Game");
}

}  // namespace game
