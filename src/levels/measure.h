#pragma once

#include <cstdint>
#include <vector>

#include "rules/pile.h"

namespace levels {

struct MeasureOptions {
    int kinds = 3;
    int deals = 200;
    int capacity = 7;
    uint64_t seed = 1;
    int64_t nodeLimit = 1'000'000;
    // Solve the deals; without it only the greedy player plays.
    bool solve = true;
    // Find the fewest slots each won deal among the first this many needs (more searches).
    int slotPeakDeals = 0;
    int threads = 1;
};

struct Measurement {
    int deals = 0;
    int wins = 0;
    int unknowns = 0;
    int greedyWins = 0;
    // The fewest slots each won deal needs. A deal whose search ran out of states below the
    // capacity it was won with counts with that capacity, an upper bound, and as undecided.
    std::vector<int> slotPeaks;
    int slotUndecided = 0;
    int slotSearched = 0;
    int64_t nodes = 0;
    double seconds = 0;

    double WinRate() const { return deals ? double(wins) / deals : 0; }
    double GreedyRate() const { return deals ? double(greedyWins) / deals : 0; }
    double UnknownShare() const { return deals ? double(unknowns) / deals : 0; }
    // Among the deals whose slots were searched.
    double SlotUndecidedShare() const {
        return slotSearched ? double(slotUndecided) / slotSearched : 0;
    }
    // The median of the slot peaks, 0 when there is none.
    int MedianSlotPeak() const;
};

// Deals the level `deals` times from one source seeded with `seed`, as the game deals, then
// solves each deal and plays it greedily. The figures do not depend on the thread count.
Measurement MeasureLevel(const rules::Pile& pile, const MeasureOptions& options);

}  // namespace levels
