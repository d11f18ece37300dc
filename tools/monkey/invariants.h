#pragma once

#include <string>

namespace platform {
class Preferences;
}

namespace game {
class GameController;
class LevelSelect;
}  // namespace game

namespace tools {

// Checks of what must hold between any two inputs, whatever the player did. Each returns an
// empty string when all is well, else one line saying what broke.

// Every card of the level is in exactly one place: on the board, in the tray or cleared; each
// shows where the rules have it, a board card tappable exactly when free; the tray is within its
// capacity and never holds three of a kind.
std::string CheckCards(const game::GameController& controller);
// The attempt's booster stocks, its star level, and the score on the screen.
std::string CheckAttempt(const game::GameController& controller);
// The stored stocks are not negative, every stored star value is 0 to 3 and the level numbers
// are not negative.
std::string CheckStore(const platform::Preferences& store);
// The level map's buttons show 0 to 3 stars, and the stars the store holds for their levels.
std::string CheckLevelMap(const game::LevelSelect& map, const platform::Preferences& store);

}  // namespace tools
