#pragma once

#include <vector>

#include "engine/core/random.h"

namespace levels {

// The kinds of a level before they are shuffled: full passes over the kinds, three cards of
// each, then one more triple for each of the first kinds until every card has a kind.
std::vector<int> DealKindsInOrder(int nodeCount, int kindCount);

// The kinds the board deals, entry i for the card with Id i: DealKindsInOrder put in a uniformly
// random order by a fresh 128-bit key per entry. The game and the solver both deal with this.
std::vector<int> DealKinds(int nodeCount, int kindCount, engine::Random& random);

}  // namespace levels
