/*
 * Sets up the state of a pile in play and handles returns and shuffles, which both rest on stamps
 * recording the order in which cards came on.
 */
#include "rules/board.h"

#include <algorithm>

namespace rules {

Board::Board(const Pile& pile, std::vector<int> kinds)
    : pile_(&pile),
      kinds_(std::move(kinds)),
      remaining_(pile.ParentCounts()),
      freePos_(size_t(pile.CardCount()), -1),
      returnSlot_(size_t(pile.CardCount()), -1),
      stamp_(size_t(pile.CardCount())),
      nextStamp_(pile.CardCount()) {
    // A short or empty list is padded with kind 0, so KindOf has an entry for each card.
    kinds_.resize(size_t(pile.CardCount()), 0);
    free_.reserve(size_t(pile.CardCount()));
    for (int i = 0; i < pile.CardCount(); ++i)
        stamp_[size_t(i)] = i;
    for (int id : pile.Roots())
        AddFree(id);
}

// No covering count changes here: the card was free when taken, so its count is still 0.
void Board::Return(int card, int slot) {
    returnSlot_[size_t(card)] = slot;
    anyReturned_ = true;
    AddFree(card);
    BringToTop(card);
}

void Board::BringToTop(int card) {
    stamp_[size_t(card)] = nextStamp_++;
}

int Board::CardsOnBoard() const {
    int count = 0;
    for (int i = 0; i < CardCount(); ++i)
        count += OnBoard(i);
    return count;
}

std::vector<int> Board::InBoardOrder() const {
    std::vector<int> cards;
    for (int i = 0; i < CardCount(); ++i) {
        if (OnBoard(i))
            cards.push_back(i);
    }
    std::sort(cards.begin(), cards.end(),
              [this](int a, int b) { return stamp_[size_t(a)] < stamp_[size_t(b)]; });
    return cards;
}

// Kinds only trade places among the cards on the board, so each kind keeps its count and the
// tray's cards are untouched.
void Board::Shuffle(Random& random) {
    const std::vector<int> cards = InBoardOrder();
    std::vector<int> kinds;
    kinds.reserve(cards.size());
    for (int card : cards)
        kinds.push_back(kinds_[size_t(card)]);
    random.OrderByKeys(kinds);
    for (size_t i = 0; i < cards.size(); ++i)
        kinds_[size_t(cards[i])] = kinds[i];
}

}  // namespace rules
