#pragma once

namespace game {

// Persisted as its int value.
enum class GameMode { Tutorial = 0, Adventure = 1, Rank = 2 };

}  // namespace game
