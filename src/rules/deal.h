#pragma once

#include <vector>

#include "rules/random.h"

namespace rules {

// The kinds of a level before they are shuffled: full passes over the kinds, three cards of
// each, then one more triple for each of the first kinds until every card has a kind.
std::vector<int> DealKindsInOrder(int cardCount, int kindCount);

// The kinds the board deals, entry i for card i: DealKindsInOrder put in a uniformly random
// order by a fresh 128-bit key per entry. The game, the solver and replays all deal with this.
std::vector<int> DealKinds(int cardCount, int kindCount, Random& random);

}  // namespace rules
