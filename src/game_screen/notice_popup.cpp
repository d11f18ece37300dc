#include "game_screen/notice_popup.h"

#include "ui_kit/pop_in.h"

namespace game {

void NoticePopup::ShowPopup() {
    PopIn(frame);
}

void NoticePopup::SetMessage(const std::string& message) {
    if (txtMessage)
        txtMessage->text = message;
}

void NoticePopup::Prepare(const std::string& message, bool goHome) {
    SetMessage(message);
    leadsHome = goHome;
    if (txtTitle)
        txtTitle->text = goHome ? "Oops!" : "No connection";
    if (imgIcon)
        imgIcon->sprite = engine::Sprite::Emoji(goHome ? "🚧" : "📡");
    if (txtButton)
        txtButton->text = goHome ? "Home" : "OK";
}

}  // namespace game
