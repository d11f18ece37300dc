#pragma once

#include <array>

namespace rules {

// The modes a level is played in; stored as these ints.
enum class GameMode { Tutorial = 0, Adventure = 1, Rank = 2 };

// The boosters, in the order of their buttons and of every stock.
enum class Booster { remove = 0, undo = 1, shuffle = 2, slot = 3, hint = 4 };
inline constexpr int kBoosterCount = 5;

// A count per booster. In Adventure, how many the player owns; in Rank, a state per booster:
// 0 none, 1 one to use, 2 and above used in this ranked run.
using Stock = std::array<int, kBoosterCount>;

// The stars won on a level.
enum class StarLevel { none = 0, one = 1, two = 2, three = 3 };

}  // namespace rules
