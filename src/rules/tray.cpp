/*
 * Covers the tray's setup, comparison and bulk removal. Only the first size_ slots mean anything,
 * and counts_ has to follow every change to their kinds.
 */
#include "rules/tray.h"

#include <algorithm>

namespace rules {

void Tray::SetCapacity(int capacity) {
    capacity_ = std::clamp(capacity, 1, kMaxSlots);
}

// Compares live slots only, since removals leave old values behind them; the size check comes
// first so that neither span is read past its end.
bool Tray::operator==(const Tray& other) const {
    return size_ == other.size_ && capacity_ == other.capacity_ && counts_ == other.counts_ &&
           std::equal(Cards().begin(), Cards().end(), other.Cards().begin()) &&
           std::equal(Kinds().begin(), Kinds().end(), other.Kinds().begin());
}

Tray Tray::Holding(std::span<const int> cards, std::span<const int> kinds, int capacity) {
    Tray tray(capacity);
    // One slot stays free, so even at the largest capacity a card can still be inserted.
    const size_t n = std::min({cards.size(), kinds.size(), size_t(kMaxSlots - 1)});
    for (size_t i = 0; i < n; ++i) {
        tray.cards_[i] = cards[i];
        tray.kinds_[i] = kinds[i];
        // A list the rules would never make may hold a kind more than twice: count to three.
        if (tray.CountOf(kinds[i]) < 3)
            tray.Count(kinds[i], +1);
    }
    tray.size_ = int(n);
    return tray;
}

void Tray::TakeFront(int count) {
    count = std::clamp(count, 0, size_);
    // Counts drop before the copies below overwrite the kinds they are read from.
    for (int i = 0; i < count; ++i)
        Count(kinds_[size_t(i)], -1);
    std::copy(cards_.begin() + count, cards_.begin() + size_, cards_.begin());
    std::copy(kinds_.begin() + count, kinds_.begin() + size_, kinds_.begin());
    size_ -= count;
}

}  // namespace rules
