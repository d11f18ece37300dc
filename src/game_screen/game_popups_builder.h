#pragma once

#include <string>

#include "engine/core/object.h"
#include "game_screen/notice_popup.h"

namespace game {

class QuitPopup;

// The words of a yes-or-no popup; `name` is its object's name under the parent.
struct ConfirmText {
    std::string name;
    std::string title;
    std::string icon;
    std::string hint;
    std::string no;
    std::string yes;
};
// A hidden yes-or-no popup: its close button and "ButtonNo" say no, "ButtonYes" says yes.
QuitPopup* BuildConfirm(engine::GameObject* parent, const ConfirmText& text);

// The notice over everything, hidden; its button "Frame/Home" is bound by the scene.
NoticePopup* BuildNotice(engine::GameObject* parent);

}  // namespace game
