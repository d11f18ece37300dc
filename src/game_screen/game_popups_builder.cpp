#include "game_screen/game_popups_builder.h"

#include "game_screen/notice_popup.h"
#include "game_screen/quit_popup.h"
#include "ui_kit/widgets.h"

namespace game {
namespace {

using engine::GameObject;
using namespace ui_kit;

// A close button's action: the method of the popup built under `name`, looked up when pressed.
template <typename Popup>
std::function<void()> CallOn(GameObject* parent, std::string name, void (Popup::*method)()) {
    return [parent, name = std::move(name), method] {
        if (GameObject* object = parent->FindChild(name))
            if (auto* popup = object->GetComponent<Popup>())
                (popup->*method)();
    };
}

}  // namespace

QuitPopup* BuildConfirm(GameObject* parent, const ConfirmText& text) {
    MadePopup popup = MakePopup(parent, text.name, {860, 700}, text.title,
                                CallOn(parent, text.name, &QuitPopup::ButtonNo));
    auto* quit = popup.root->AddComponent<QuitPopup>();
    quit->frame = popup.frame;
    Emoji(popup.frame, "Icon", text.icon, {0.5f, 1}, {0, -170}, 150);
    GameObject* hintArea = Place(popup.frame, "HintArea", {0.5f, 1}, {0, -335}, {740, 130});
    engine::Text* hint = Label(hintArea, "Hint", text.hint, kBodySize, kInk);
    hint->SetWrap(true);
    quit->hint = hint;
    MakeButton(popup.frame, "ButtonNo", {0.5f, 0}, {-190, 60}, {340, 140}, kPrimary, text.no, "",
               [quit] { quit->ButtonNo(); });
    MakeButton(popup.frame, "ButtonYes", {0.5f, 0}, {190, 60}, {340, 140}, kCaution, text.yes, "",
               [quit] { quit->ButtonYes(); });
    return quit;
}

NoticePopup* BuildNotice(GameObject* parent) {
    // No close button: the one button both closes and, for a level that cannot be played, leaves.
    MadePopup popup = MakePopup(parent, "Notice", {860, 820}, "No connection", nullptr);
    auto* notice = popup.root->AddComponent<NoticePopup>();
    notice->frame = popup.frame;
    notice->txtTitle = popup.title;
    notice->imgIcon = Emoji(popup.frame, "Icon", "📡", {0.5f, 1}, {0, -170}, 150);
    GameObject* messageArea = Place(popup.frame, "MessageArea", {0.5f, 1}, {0, -340}, {760, 250});
    notice->txtMessage = Label(messageArea, "Message", "", kBodySize, kInk);
    notice->txtMessage->SetWrap(true);
    // The scene binds the press: what it does depends on the notice.
    notice->txtButton =
        MakeButton(popup.frame, "Home", {0.5f, 0}, {0, 60}, {440, 150}, kPrimary, "OK", "", nullptr)
            .label;
    return notice;
}

}  // namespace game
