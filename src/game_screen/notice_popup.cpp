#include "game_screen/notice_popup.h"

#include "engine/tween/tween.h"

namespace game {

void NoticePopup::ShowPopup() {
    if (!frame)
        return;
    frame->rect.localScale = {0, 0};
    engine::Tweens(*frame).ScaleTo(frame, {1, 1}, 0.1f);
}

void NoticePopup::SetMessage(const std::string& message) {
    if (txtMessage)
        txtMessage->text = message;
}

void NoticePopup::Prepare(const std::string& message, bool goHome) {
    SetMessage(message);
    leadsHome = goHome;
    if (txtButton)
        txtButton->text = goHome ? "Home" : "OK";
}

}  // namespace game
