#pragma once

#include <cstdint>
#include <vector>

namespace game {

// The running board and tray as the hint booster weighs them: plain numbers, no objects.
struct HintState {
    struct BoardCard {
        int id = 0;
        int kind = 0;
        // How many cards on the board lie on it: 0 for a free card.
        int coveredBy = 0;
        // The ids of the cards it lies on.
        std::vector<int> liesOn;
    };
    // Every card still on the board.
    std::vector<BoardCard> cards;
    // The kinds in the tray, front first.
    std::vector<int> trayKinds;
    // A move that leaves this many cards in the tray loses.
    int capacity = 7;
};

// States the solver may visit for one hint before the greedy choice stands in: about 19 ms on
// the desktop it was measured on (BM_HintThatRunsToTheLimit in bench/hint_bench.cpp, release
// build). A count rather than a clock, so a hint repeats exactly on every machine.
inline constexpr int64_t kHintNodeLimit = 350'000;

struct HintChoice {
    // The free card to light; -1 when no card is free.
    int card = -1;
    // The solver found a win that starts with it; otherwise it is the greedy player's choice.
    bool winning = false;
    // The states the solver visited.
    int64_t nodes = 0;
};

// A free card whose tap keeps the deal winnable, as the solver finds it within `nodeLimit`
// states; past that, or when no tap keeps it winnable, the greedy player's choice.
HintChoice ChooseHintCard(const HintState& state, int64_t nodeLimit = kHintNodeLimit);

}  // namespace game
