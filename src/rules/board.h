#pragma once

#include <span>
#include <vector>

#include "rules/pile.h"
#include "rules/random.h"

namespace rules {

// A pile in play: the kind of each card, the cards still on it, what covers each, and which are
// free. Taps take free cards off; undo puts the last one back exactly; cards from the tray come
// back as loose free cards lying on nothing.
class Board {
public:
    Board() = default;
    // kinds[i] is card i's kind; the pile must outlive the board.
    Board(const Pile& pile, std::vector<int> kinds);

    const Pile& GetPile() const { return *pile_; }
    int CardCount() const { return int(kinds_.size()); }
    int KindOf(int card) const { return kinds_[size_t(card)]; }
    const std::vector<int>& Kinds() const { return kinds_; }
    bool IsFree(int card) const { return freePos_[size_t(card)] >= 0; }
    // A card off the board was free when it was taken, and nothing lies on it.
    bool OnBoard(int card) const {
        return freePos_[size_t(card)] >= 0 || remaining_[size_t(card)] > 0;
    }
    int CardsOnBoard() const;
    // Every card on the board can be reached from a free one, so no free card means none left.
    bool Empty() const { return free_.empty(); }
    // The free cards; their order changes with every take.
    std::span<const int> FreeCards() const { return free_; }
    // The cards lying on `card` now.
    int Covering(int card) const { return remaining_[size_t(card)]; }
    // How many cards a tap of the free `card` would free.
    int FreesIfTaken(int card) const;
    // -1 for a card at its place in the pile, else the return slot it was put back at.
    int ReturnSlotOf(int card) const { return returnSlot_[size_t(card)]; }

    // What Untake needs to reverse a take.
    struct Taken {
        int card = -1;
        int at = 0;
        // The cards this take freed are FreeCards() from here on, until the next change.
        int freedFrom = 0;
    };
    // Takes the free `card` off the board and frees what nothing covers any more.
    Taken Take(int card);
    // Reverses the last take not yet reversed, free order included, as long as nothing else
    // changed the free cards since.
    void Untake(const Taken& taken);
    // Puts a card from the tray back as a free card lying on nothing, on top, at return `slot`.
    void Return(int card, int slot);
    // The card now comes last in board order, as a card that came back does.
    void BringToTop(int card);
    // Deals the kinds of the cards on the board anew, free and covered alike, in board order.
    void Shuffle(Random& random);
    // The cards on the board in the order they came on: the pile's order, then cards that came
    // back, last last.
    std::vector<int> InBoardOrder() const;

private:
    void AddFree(int card);

    const Pile* pile_ = nullptr;
    std::vector<int> kinds_;
    std::vector<int> remaining_;
    std::vector<int> free_;
    std::vector<int> freePos_;
    std::vector<int> returnSlot_;
    std::vector<int> stamp_;
    int nextStamp_ = 0;
    // Whether any card came back from the tray: the search never has one.
    bool anyReturned_ = false;
};

// The search plays millions of takes: these stay inline.

inline void Board::AddFree(int card) {
    freePos_[size_t(card)] = int(free_.size());
    free_.push_back(card);
}

inline int Board::FreesIfTaken(int card) const {
    if (anyReturned_ && returnSlot_[size_t(card)] >= 0)
        return 0;
    int frees = 0;
    for (int child : pile_->Children(card))
        frees += remaining_[size_t(child)] == 1;
    return frees;
}

inline Board::Taken Board::Take(int card) {
    Taken taken;
    taken.card = card;
    taken.at = freePos_[size_t(card)];
    const int last = free_.back();
    free_[size_t(taken.at)] = last;
    freePos_[size_t(last)] = taken.at;
    free_.pop_back();
    freePos_[size_t(card)] = -1;
    taken.freedFrom = int(free_.size());
    // A card that came back lies on nothing.
    if (anyReturned_ && returnSlot_[size_t(card)] >= 0)
        return taken;
    for (int child : pile_->Children(card)) {
        if (--remaining_[size_t(child)] == 0)
            AddFree(child);
    }
    return taken;
}

inline void Board::Untake(const Taken& taken) {
    const int card = taken.card;
    if (!anyReturned_ || returnSlot_[size_t(card)] < 0) {
        const std::span<const int> children = pile_->Children(card);
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            if (remaining_[size_t(*it)]++ == 0) {
                freePos_[size_t(free_.back())] = -1;
                free_.pop_back();
            }
        }
    }
    if (taken.at == int(free_.size())) {
        AddFree(card);
    } else {
        const int moved = free_[size_t(taken.at)];
        AddFree(moved);
        free_[size_t(taken.at)] = card;
        freePos_[size_t(card)] = taken.at;
    }
}

}  // namespace rules
