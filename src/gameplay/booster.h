#pragma once

namespace game {

// Booster stock arrays have four ints indexed by this.
enum class Booster { remove = 0, undo = 1, shuffle = 2, slot = 3 };

inline constexpr int kBoosterCount = 4;

}  // namespace game
