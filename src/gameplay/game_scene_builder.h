#pragma once

#include "common/game_mode.h"
#include "engine/core/runtime.h"

namespace game {

// Builds the "Game" scene into the current scene: HUD, board, tray, popups and the controller.
void BuildGameScene(engine::Runtime& runtime);

// Opens a level as the home screen does: leaves the launch parameters, then loads "Game".
// A non-empty `levelFile` is played instead of the mode's pack.
void LaunchGame(engine::Runtime& runtime, GameMode mode, int level,
                const std::string& levelFile = "");

}  // namespace game
