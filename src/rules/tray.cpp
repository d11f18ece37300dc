#include "rules/tray.h"

#include <algorithm>

namespace rules {

void Tray::SetCapacity(int capacity) {
    capacity_ = std::clamp(capacity, 1, kMaxSlots);
}

bool Tray::operator==(const Tray& other) const {
    return size_ == other.size_ && capacity_ == other.capacity_ && counts_ == other.counts_ &&
           std::equal(Cards().begin(), Cards().end(), other.Cards().begin()) &&
           std::equal(Kinds().begin(), Kinds().end(), other.Kinds().begin());
}

void Tray::TakeFront(int count) {
    count = std::clamp(count, 0, size_);
    for (int i = 0; i < count; ++i)
        Count(kinds_[size_t(i)], -1);
    std::copy(cards_.begin() + count, cards_.begin() + size_, cards_.begin());
    std::copy(kinds_.begin() + count, kinds_.begin() + size_, kinds_.begin());
    size_ -= count;
}

}  // namespace rules
