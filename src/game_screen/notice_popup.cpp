/*
 * Fills in the notice and plays its entrance. Prepare sets the words, the picture and `leadsHome`
 * from one flag, so the button's label agrees with the stored choice.
 */
#include "game_screen/notice_popup.h"

#include "ui_kit/pop_in.h"

namespace game {

void NoticePopup::ShowPopup() {
    PopIn(frame);
}

void NoticePopup::SetMessage(const std::string& message) {
    if (txtMessage)
        txtMessage->SetText(message);
}

void NoticePopup::Prepare(const std::string& message, bool goHome) {
    SetMessage(message);
    leadsHome = goHome;
    if (txtTitle)
        txtTitle->SetText(goHome ? "Oops!" : "No connection");
    if (imgIcon)
        imgIcon->SetSprite(engine::Sprite::Emoji(goHome ? "🚧" : "📡"));
    if (txtButton)
        txtButton->SetText(goHome ? "Home" : "OK");
}

}  // namespace game
