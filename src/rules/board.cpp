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
      onBoard_(size_t(pile.CardCount()), 1),
      onBoardCount_(pile.CardCount()),
      nextStamp_(pile.CardCount()) {
    kinds_.resize(size_t(pile.CardCount()), 0);
    free_.reserve(size_t(pile.CardCount()));
    for (int i = 0; i < pile.CardCount(); ++i)
        stamp_[size_t(i)] = i;
    for (int id : pile.Roots())
        AddFree(id);
}

void Board::AddFree(int card) {
    freePos_[size_t(card)] = int(free_.size());
    free_.push_back(card);
}

int Board::FreesIfTaken(int card) const {
    if (returnSlot_[size_t(card)] >= 0)
        return 0;
    int frees = 0;
    for (int child : pile_->Children(card))
        frees += remaining_[size_t(child)] == 1;
    return frees;
}

Board::Taken Board::Take(int card) {
    Taken taken;
    taken.card = card;
    taken.at = freePos_[size_t(card)];
    const int last = free_.back();
    free_[size_t(taken.at)] = last;
    freePos_[size_t(last)] = taken.at;
    free_.pop_back();
    freePos_[size_t(card)] = -1;
    onBoard_[size_t(card)] = 0;
    --onBoardCount_;
    taken.freedFrom = int(free_.size());
    // A card that came back lies on nothing.
    if (returnSlot_[size_t(card)] >= 0)
        return taken;
    for (int child : pile_->Children(card)) {
        if (--remaining_[size_t(child)] == 0)
            AddFree(child);
    }
    return taken;
}

void Board::Untake(const Taken& taken) {
    const int card = taken.card;
    if (returnSlot_[size_t(card)] < 0) {
        const std::span<const int> children = pile_->Children(card);
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            if (remaining_[size_t(*it)]++ == 0) {
                freePos_[size_t(free_.back())] = -1;
                free_.pop_back();
            }
        }
    }
    onBoard_[size_t(card)] = 1;
    ++onBoardCount_;
    if (taken.at == int(free_.size())) {
        AddFree(card);
    } else {
        const int moved = free_[size_t(taken.at)];
        AddFree(moved);
        free_[size_t(taken.at)] = card;
        freePos_[size_t(card)] = taken.at;
    }
}

void Board::Return(int card, int slot) {
    returnSlot_[size_t(card)] = slot;
    onBoard_[size_t(card)] = 1;
    ++onBoardCount_;
    AddFree(card);
    BringToTop(card);
}

void Board::BringToTop(int card) {
    stamp_[size_t(card)] = nextStamp_++;
}

std::vector<int> Board::InBoardOrder() const {
    std::vector<int> cards;
    cards.reserve(size_t(onBoardCount_));
    for (int i = 0; i < CardCount(); ++i) {
        if (onBoard_[size_t(i)])
            cards.push_back(i);
    }
    std::sort(cards.begin(), cards.end(),
              [this](int a, int b) { return stamp_[size_t(a)] < stamp_[size_t(b)]; });
    return cards;
}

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
