#pragma once

#include <cstdint>
#include <vector>

#include "rules/pile.h"

namespace levels {

enum class Outcome { Win, Loss, Unknown };

struct SolveOptions {
    // A move that leaves this many cards in the tray loses; a completed triple clears first.
    // At most rules::Tray::kMaxSlots.
    int capacity = 7;
    // Searched states after which the search gives up with Outcome::Unknown.
    int64_t nodeLimit = 1'000'000;
};

struct SolveResult {
    Outcome outcome = Outcome::Unknown;
    int64_t nodes = 0;
    // The cards of a winning line, in tap order; empty unless the deal was won.
    std::vector<int> line;
};

// Decides whether a deal (kinds[i] for card i) can be won with full information and no boosters,
// by a depth-first search memoised on the cards removed (which fix the tray's counts per kind).
SolveResult SolveDeal(const rules::Pile& pile, const std::vector<int>& kinds,
                      const SolveOptions& options = {});

// The smallest capacity under which the deal can still be won, searching upwards from 3 slots;
// 0 when it cannot be decided within `maxCapacity` slots and the node limit.
int SmallestWinningCapacity(const rules::Pile& pile, const std::vector<int>& kinds, int maxCapacity,
                            int64_t nodeLimit, int64_t* nodes = nullptr);

// Plays `line` (card ids in tap order) by the tray rules; true when it empties the board.
bool LineWins(const rules::Pile& pile, const std::vector<int>& kinds, const std::vector<int>& line,
              int capacity);

}  // namespace levels
