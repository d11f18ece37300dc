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

// The fewest slots a deal can be won with, as far as the node limit lets the search tell.
struct CapacitySearch {
    // The fewest slots a winning line was found for; 0 when none was, up to the largest.
    int capacity = 0;
    // The fewest slots not proven lost: `capacity` itself when every smaller one was proven
    // lost (a tray of fewer than 3 slots never wins), 0 when no capacity up to the largest wins.
    int lowest = 0;
    int64_t nodes = 0;

    // Whether `capacity` is known to be the fewest, or that no capacity up to the largest wins.
    bool Decided() const { return lowest == capacity; }
};

// Starts from a winning line under `maxCapacity` (`line`, or the search's own): the slots it
// needs bound the answer from above. Then it searches the capacity just below, until one is
// proven lost (every smaller one loses too) or runs out of states; in that case it proves what
// it can upwards from 3 slots, so a hard deal keeps both bounds.
CapacitySearch SmallestWinningCapacity(const rules::Pile& pile, const std::vector<int>& kinds,
                                       int maxCapacity, int64_t nodeLimit,
                                       const std::vector<int>& line = {});

// The fewest slots under which `line`, a winning line, wins: one more than the most cards it
// ever leaves in the tray, and at least 3.
int SlotsNeeded(const rules::Pile& pile, const std::vector<int>& kinds,
                const std::vector<int>& line);

// Plays `line` (card ids in tap order) by the tray rules; true when it empties the board.
bool LineWins(const rules::Pile& pile, const std::vector<int>& kinds, const std::vector<int>& line,
              int capacity);

}  // namespace levels
