#pragma once

#include "engine/core/object.h"
#include "gameplay/game_scene.h"

namespace game {

// The HUD under `view`: top bar, star bar, combo badges and timeline, booster buttons.
GameScene* BuildHud(engine::GameObject* view);

}  // namespace game
