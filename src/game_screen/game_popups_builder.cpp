#include "game_screen/game_popups_builder.h"

#include "game_screen/quit_popup.h"
#include "gameplay/descibe_booster.h"
#include "gameplay/gameplay_popups_builder.h"
#include "home/settings_popup_builder.h"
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

QuitPopup* BuildQuit(GameObject* parent) {
    MadePopup popup = MakePopup(parent, "Quit", {860, 700}, "Quit level?",
                                CallOn(parent, "Quit", &QuitPopup::ButtonNo));
    auto* quit = popup.root->AddComponent<QuitPopup>();
    quit->frame = popup.frame;
    Emoji(popup.frame, "Icon", "🚪", {0.5f, 1}, {0, -170}, 150);
    GameObject* hintArea = Place(popup.frame, "HintArea", {0.5f, 1}, {0, -340}, {740, 110});
    engine::Text* hint =
        Label(hintArea, "Hint", "You will lose your progress\nin this level.", 44, kSoftInk);
    hint->wrap = true;
    MakeButton(popup.frame, "ButtonNo", {0.5f, 0}, {-190, 60}, {340, 140}, kPrimary, "Stay", "",
               [quit] { quit->ButtonNo(); });
    MakeButton(popup.frame, "ButtonYes", {0.5f, 0}, {190, 60}, {340, 140}, kCaution, "Quit", "",
               [quit] { quit->ButtonYes(); });
    return quit;
}

DescibeBooster* BuildDescribe(GameObject* parent) {
    MadePopup popup = MakePopup(parent, "Describe", {880, 700}, "New booster!", nullptr);
    auto* describe = popup.root->AddComponent<DescibeBooster>();
    describe->frame = popup.frame;
    Emoji(popup.frame, "Icon", "💡", {0.5f, 1}, {0, -170}, 130);
    GameObject* textArea = Place(popup.frame, "TextArea", {0.5f, 1}, {0, -320}, {760, 160});
    describe->textDescibe = Label(textArea, "Text", "", 46, kInk);
    describe->textDescibe->wrap = true;
    MakeButton(popup.frame, "ButtonOk", {0.5f, 0}, {0, 60}, {420, 140}, kPrimary, "Got it", "",
               [describe] { describe->ButtonExit(); });
    return describe;
}

}  // namespace

void BuildGamePopups(GameObject* parent, GameView* view) {
    view->giftBoosterPopups = BuildGiftBooster(parent);
    view->clearedPopups = BuildCleared(parent);
    view->revivePopup = BuildRevive(parent);
    view->usernamePopups = BuildUsername(parent);
    view->boostersPopups = BuildBoostersPopups(parent);
    view->descibeBoosterPopups = BuildDescribe(parent);
    view->settingsPopups =
        BuildSettingsPopup(parent, CallOn(parent, "Settings", &SettingsPopup::ButtonExit), true);
    view->quitPopups = BuildQuit(parent);
}

}  // namespace game
