#pragma once

#include "engine/core/object.h"
#include "game_screen/notice_popup.h"
#include "app/ui_popups.h"
#include "platform/device.h"

namespace game {

class GameScene;

// The game screen: the HUD and the popups, which it shows and hides through OpenPopup.
class GameView : public engine::Component {
public:
    engine::GameObject* rectTransform = nullptr;
    game::GameScene* gameScene = nullptr;
    game::NoticePopup* noticePopups = nullptr;

    game::GameScene* GameScene() const { return gameScene; }
    game::NoticePopup* NoticePopup() const { return noticePopups; }

    // The popup switch; values this screen has no popup for do nothing.
    void OpenPopup(UIPopups popups);
    // Keeps the top `safeArea.y` pixels free: the view's top offset becomes -y.
    void AvoidCutouts(platform::PixelRect safeArea);
    void GoToHome();
    void ReLoadScene();

    void Awake() override;
};

}  // namespace game
