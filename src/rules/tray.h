#pragma once

#include <algorithm>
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
    // Kinds counted without a scan.
    static constexpr int kCountedKinds = 32;

    explicit Tray(int capacity = 7) { SetCapacity(capacity); }
    // A tray holding these cards as they lie, left to right (at most kMaxSlots - 1 of them),
    // for a screen that keeps its own list and asks the rules where the next card goes.
    static Tray Holding(std::span<const int> cards, std::span<const int> kinds, int capacity);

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
    // Opens `count` slots at `index`, or closes them.
    void Open(int index, int count);
    void Close(int index, int count);
    void Count(int kind, int delta);
    int LastOf(int kind) const;

    std::array<int, kMaxSlots> cards_{};
    std::array<int, kMaxSlots> kinds_{};
    // Two bits a kind for the first 32 kinds, so a count needs no scan.
    uint64_t counts_ = 0;
    int size_ = 0;
    int capacity_ = 7;
};

// The search places millions of cards: these stay inline.

inline int Tray::CountOf(int kind) const {
    if (kind >= 0 && kind < kCountedKinds)
        return int((counts_ >> (2 * kind)) & 3u);
    return int(std::count(kinds_.begin(), kinds_.begin() + size_, kind));
}

inline void Tray::Count(int kind, int delta) {
    if (kind < 0 || kind >= kCountedKinds)
        return;
    const uint64_t unit = uint64_t(1) << (2 * kind);
    counts_ = delta > 0 ? counts_ + unit : counts_ - unit;
}

inline int Tray::LastOf(int kind) const {
    for (int i = size_ - 1; i >= 0; --i) {
        if (kinds_[size_t(i)] == kind)
            return i;
    }
    return -1;
}

inline void Tray::Open(int index, int count) {
    for (int i = size_ - 1; i >= index; --i) {
        cards_[size_t(i + count)] = cards_[size_t(i)];
        kinds_[size_t(i + count)] = kinds_[size_t(i)];
    }
    size_ += count;
}

inline void Tray::Close(int index, int count) {
    for (int i = index; i + count < size_; ++i) {
        cards_[size_t(i)] = cards_[size_t(i + count)];
        kinds_[size_t(i)] = kinds_[size_t(i + count)];
    }
    size_ -= count;
}

inline void Tray::Insert(int index, int card, int kind) {
    Open(index, 1);
    cards_[size_t(index)] = card;
    kinds_[size_t(index)] = kind;
    Count(kind, +1);
}

inline void Tray::RemoveAt(int index) {
    Count(kinds_[size_t(index)], -1);
    Close(index, 1);
}

inline Placement Tray::Place(int card, int kind) {
    Placement p;
    p.card = card;
    p.kind = kind;
    const int count = CountOf(kind);
    const int last = count > 0 ? LastOf(kind) : -1;
    if (last < 0) {
        p.index = size_;
        Insert(size_, card, kind);
    } else if (count >= 2 && last > 0) {
        // The pair sits at last - 1 and last; the three leave together.
        p.index = last + 1;
        p.cleared = true;
        p.pair = {cards_[size_t(last - 1)], cards_[size_t(last)]};
        Count(kind, -1);
        Count(kind, -1);
        Close(last - 1, 2);
    } else {
        p.index = last + 1;
        Insert(last + 1, card, kind);
    }
    p.full = !p.cleared && Full();
    return p;
}

inline void Tray::Unplace(const Placement& placement) {
    if (!placement.cleared) {
        RemoveAt(placement.index);
        return;
    }
    const int at = placement.index - 2;
    Open(at, 2);
    cards_[size_t(at)] = placement.pair[0];
    cards_[size_t(at + 1)] = placement.pair[1];
    kinds_[size_t(at)] = placement.kind;
    kinds_[size_t(at + 1)] = placement.kind;
    Count(placement.kind, +1);
    Count(placement.kind, +1);
}

}  // namespace rules
