#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace rules {

// Where a placed card went and what it did.
struct Placement {
    // The tray index the card takes: right after the last card of its kind, else at the end.
    // For a triple it is the slot next to the pair, which the three leave at once.
    int index = 0;
    int card = -1;
    int kind = 0;
    bool cleared = false;
    // The pair the card completed, left to right, when it cleared.
    std::array<int, 2> pair{-1, -1};
    // The placement left the tray full: the level is lost.
    bool full = false;
};

// The tray: cards left to right, those of one kind side by side. A card goes after the last card
// of its kind; the third of a kind clears the three; a placement that leaves `Capacity()` cards
// in the tray fills it. A plain value, copied and compared freely, that never allocates.
class Tray {
public:
    static constexpr int kMaxSlots = 16;

    explicit Tray(int capacity = 7) { SetCapacity(capacity); }

    int Size() const { return size_; }
    bool Empty() const { return size_ == 0; }
    int Capacity() const { return capacity_; }
    // 1 to kMaxSlots; the extra slot booster raises it by one.
    void SetCapacity(int capacity);
    bool Full() const { return size_ >= capacity_; }
    int CardAt(int index) const { return cards_[size_t(index)]; }
    int KindAt(int index) const { return kinds_[size_t(index)]; }
    std::span<const int> Cards() const { return {cards_.data(), size_t(size_)}; }
    std::span<const int> Kinds() const { return {kinds_.data(), size_t(size_)}; }
    // Cards of `kind` in the tray: 0, 1 or 2.
    int CountOf(int kind) const;

    // Places a card of `kind`; the tray must not be full.
    Placement Place(int card, int kind);
    // Reverses the placement just made.
    void Unplace(const Placement& placement);
    // Takes the card at `index` out; the cards right of it move one slot left.
    void RemoveAt(int index);
    // Takes the first `count` cards out (at most Size()); the rest move to the front.
    void TakeFront(int count);

    // Same cards in the same slots, and the same capacity.
    bool operator==(const Tray& other) const;

private:
    void Insert(int index, int card, int kind);
    void Count(int kind, int delta);
    int LastOf(int kind) const;

    std::array<int, kMaxSlots> cards_{};
    std::array<int, kMaxSlots> kinds_{};
    // Two bits a kind for the first 32 kinds, so a count needs no scan.
    uint64_t counts_ = 0;
    int size_ = 0;
    int capacity_ = 7;
};

}  // namespace rules
