#pragma once

namespace game {

// The stars won on a level.
enum class StarLevel { none = 0, one = 1, two = 2, three = 3 };

}  // namespace game
