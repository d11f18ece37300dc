#pragma once

#include "common/ui_popups.h"
#include "engine/core/object.h"
#include "game_screen/notice_popup.h"
#include "platform/device.h"

namespace game {

class GameScene;
class SettingsPopup;
class QuitPopup;
class BoostersPopups;
class Username;
class Cleared;
class DescibeBooster;
class Revive;
class GiftBooster;

// The game screen: the HUD and the popups, which it shows and hides through OpenPopup.
class GameView : public engine::Component {
public:
    engine::GameObject* rectTransform = nullptr;
    game::GameScene* gameScene = nullptr;
    game::SettingsPopup* settingsPopups = nullptr;
    game::QuitPopup* quitPopups = nullptr;
    // Asks before the level starts again from the pause.
    game::QuitPopup* restartPopups = nullptr;
    game::BoostersPopups* boostersPopups = nullptr;
    game::Username* usernamePopups = nullptr;
    game::Cleared* clearedPopups = nullptr;
    game::DescibeBooster* descibeBoosterPopups = nullptr;
    game::Revive* revivePopup = nullptr;
    game::NoticePopup* noticePopups = nullptr;
    game::GiftBooster* giftBoosterPopups = nullptr;

    game::GameScene* GameScene() const { return gameScene; }
    game::SettingsPopup* SettingsPopup() const { return settingsPopups; }
    game::QuitPopup* QuitPopup() const { return quitPopups; }
    game::QuitPopup* RestartPopup() const { return restartPopups; }
    game::BoostersPopups* BoostersPopup() const { return boostersPopups; }
    game::BoostersPopups* BoostersPopups() const { return boostersPopups; }
    game::Username* UsernamePopup() const { return usernamePopups; }
    game::Cleared* ClearedPopups() const { return clearedPopups; }
    game::DescibeBooster* DescibeBooster() const { return descibeBoosterPopups; }
    game::Revive* Revive() const { return revivePopup; }
    game::NoticePopup* NoticePopup() const { return noticePopups; }
    game::GiftBooster* GiftBooster() const { return giftBoosterPopups; }

    // The popup switch; values this screen has no popup for do nothing. During a level end only
    // the end's own popups open, and closing the popups leaves those showing.
    void OpenPopup(UIPopups popups);
    // From here on only the result, revive, name-entry and gift popups open, so nothing can hide
    // the way out of the level.
    void BeginLevelEnd() { levelEnding = true; }
    // A revive: play goes on and every popup works again.
    void EndLevelEnd() { levelEnding = false; }
    // Keeps the top `safeArea.y` pixels free: the view's top offset becomes -y.
    void AvoidCutouts(platform::PixelRect safeArea);
    void GoToHome();
    void ReLoadScene();
    // Whether any popup of this screen is showing.
    bool AnyPopupOpen() const;

    // Whether the game's time stands still for the pause (settings and its confirmations).
    bool Paused() const { return paused; }

    void Awake() override;
    void OnDestroy() override;

private:
    bool levelEnding = false;
    bool paused = false;
    // Stops or restarts the game's clock: cards in flight, score steps and the timeline wait.
    void SetPaused(bool pause);
};

}  // namespace game
