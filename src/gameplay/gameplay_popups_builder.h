#pragma once

#include "engine/core/object.h"
#include "gameplay/boosters_popups.h"
#include "gameplay/cleared.h"
#include "gameplay/descibe_booster.h"
#include "gameplay/game_view.h"
#include "gameplay/gift_booster.h"
#include "gameplay/revive.h"
#include "gameplay/username.h"

namespace game {

// The booster and level-end popups of the game screen, each hidden under `parent`.
GiftBooster* BuildGiftBooster(engine::GameObject* parent);
Cleared* BuildCleared(engine::GameObject* parent);
Revive* BuildRevive(engine::GameObject* parent);
Username* BuildUsername(engine::GameObject* parent);
BoostersPopups* BuildBoostersPopups(engine::GameObject* parent);
// The tutorial's "New booster!" popup, its picture the same as the booster's button.
DescibeBooster* BuildDescibeBooster(engine::GameObject* parent);
// Every popup of the game screen under `parent`, hidden, handed to the view's fields: the ones
// above, and the settings, quit and restart popups it shares with the home screen. The scene
// binds their events to the controller.
void BuildGamePopups(engine::GameObject* parent, GameView* view);

// The longest name the name entry takes; longer input is cut.
inline constexpr int kMaxNameLength = 12;

}  // namespace game
