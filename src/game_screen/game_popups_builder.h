#pragma once

#include "engine/core/object.h"
#include "game_screen/game_view.h"

namespace game {

// Every popup of the game screen under `parent`, hidden, handed to the view's fields. The
// scene binds their events to the controller.
void BuildGamePopups(engine::GameObject* parent, GameView* view);

}  // namespace game
