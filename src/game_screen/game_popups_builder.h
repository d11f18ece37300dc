#pragma once

#include "engine/core/object.h"
#include "game_screen/game_view.h"
#include "game_screen/notice_popup.h"

namespace game {

// Every popup of the game screen under `parent`, hidden, handed to the view's fields. The
// scene binds their events to the controller.
void BuildGamePopups(engine::GameObject* parent, GameView* view);
// The notice over everything, hidden; its button "Frame/Home" is bound by the scene.
NoticePopup* BuildNotice(engine::GameObject* parent);

}  // namespace game
