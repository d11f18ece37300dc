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
    bool OnBoard(int card) const { return onBoard_[size_t(card)] != 0; }
    int CardsOnBoard() const { return onBoardCount_; }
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
    std::vector<char> onBoard_;
    int onBoardCount_ = 0;
    int nextStamp_ = 0;
};

}  // namespace rules
