#pragma once

#include <span>
#include <vector>

#include "rules/board.h"
#include "rules/pile.h"
#include "rules/tray.h"

namespace levels {

// A free card as the casual player sees it: its kind and how many cards its tap would free.
struct FreeCard {
    int id = 0;
    int kind = 0;
    int frees = 0;
};

// The casual player's tap: complete a triple if it can, else make a pair, else take the card
// that frees the most; ties go to the highest id (the card drawn on top). -1 with no free card.
int ChooseGreedyCard(std::span<const FreeCard> freeCards, std::span<const int> trayKinds);

// The same choice on a board in play.
int ChooseGreedyCard(const rules::Board& board, const rules::Tray& tray);

// Plays a whole deal with ChooseGreedyCard; true when the board empties before the tray fills.
bool PlayGreedy(const rules::Pile& pile, const std::vector<int>& kinds, int capacity);

}  // namespace levels
