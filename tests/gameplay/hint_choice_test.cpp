#include "gameplay/hint_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game {
namespace {

enum Kind { A, B, C, D };

// A card of a small board: its id, kind, how many cards lie on it and the ids it lies on.
HintState::BoardCard Card(int id, Kind kind, int coveredBy, std::vector<int> liesOn = {}) {
    return {id, int(kind), coveredBy, std::move(liesOn)};
}

// Tray [A, B] with five places. The greedy player pairs the free A (10), which leaves only B's
// and a C to take: the tray fills. Clearing the C chain first (11, 12, 13) frees the second A,
// and the rest follows. Ids are not indices, as on a running board.
HintState GreedyPairLoses() {
    return {{Card(10, A, 0, {15}), Card(11, C, 0, {12}), Card(12, C, 1, {13}), Card(13, C, 1, {14}),
             Card(14, A, 1, {16}), Card(15, B, 1), Card(16, B, 1)},
            {A, B},
            5};
}

TEST(HintChoice, LightsTheOnlyTapThatKeepsTheDealWinnable) {
    struct Case {
        std::string what;
        HintState state;
        int winningTap;
    };
    const std::vector<Case> cases = {
        // Tray [A, A] with three places: any other card fills it.
        {"the tray's pair asks for its third",
         {{Card(0, A, 0, {2}), Card(1, B, 0), Card(2, B, 1, {3}), Card(3, B, 1)}, {A, A}, 3},
         0},
        {"the greedy pair loses", GreedyPairLoses(), 11},
        // An empty tray of three places holds two cards: a kind must come three in a row. Both
        // free cards free two; only the C leads to a whole kind (its two under it), and then to
        // the A's. The greedy player takes the A, the higher id.
        {"an empty tray needs a whole kind in reach",
         {{Card(0, C, 0, {4, 5}), Card(1, A, 0, {2, 3}), Card(2, B, 1), Card(3, B, 1, {6}),
           Card(4, C, 1), Card(5, C, 1, {7}), Card(6, B, 1), Card(7, A, 1, {8}), Card(8, A, 1)},
          {},
          3},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HintChoice choice = ChooseHintCard(c.state);
        EXPECT_EQ(choice.card, c.winningTap);
        EXPECT_TRUE(choice.winning);
    }
}

TEST(HintChoice, PastItsBudgetOrWithNoWinLeftItTakesTheGreedyChoice) {
    // One state searched: the greedy pair stands in for the solver's answer.
    HintChoice choice = ChooseHintCard(GreedyPairLoses(), 1);
    EXPECT_EQ(choice.card, 10);
    EXPECT_FALSE(choice.winning);

    // Tray [A, B] with three places: every tap fills it, and the greedy choice is still shown.
    const HintState lost{{Card(4, C, 0), Card(5, A, 0), Card(6, C, 0), Card(7, C, 0)}, {A, B}, 3};
    choice = ChooseHintCard(lost);
    EXPECT_EQ(choice.card, 5) << "the pair";
    EXPECT_FALSE(choice.winning);

    // The extra slot's eighth place is counted: the D's need two places on top of five cards.
    HintState chain{{Card(0, D, 0, {1}), Card(1, D, 1, {2}), Card(2, D, 1, {3}), Card(3, A, 1, {4}),
                     Card(4, B, 1, {5}), Card(5, C, 1, {6}), Card(6, C, 1)},
                    {A, A, B, B, C},
                    8};
    EXPECT_TRUE(ChooseHintCard(chain).winning);
    chain.capacity = 7;
    choice = ChooseHintCard(chain);
    EXPECT_EQ(choice.card, 0);
    EXPECT_FALSE(choice.winning) << "seven places fill before the third D";

    EXPECT_EQ(ChooseHintCard({{}, {A}, 7}).card, -1) << "no card on the board";
}

}  // namespace
}  // namespace game
