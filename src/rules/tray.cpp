#include "rules/tray.h"

#include <algorithm>

namespace rules {
namespace {

constexpr int kCountedKinds = 32;

}  // namespace

void Tray::SetCapacity(int capacity) {
    capacity_ = std::clamp(capacity, 1, kMaxSlots);
}

bool Tray::operator==(const Tray& other) const {
    return size_ == other.size_ && capacity_ == other.capacity_ && counts_ == other.counts_ &&
           std::equal(Cards().begin(), Cards().end(), other.Cards().begin()) &&
           std::equal(Kinds().begin(), Kinds().end(), other.Kinds().begin());
}

int Tray::CountOf(int kind) const {
    if (kind >= 0 && kind < kCountedKinds)
        return int((counts_ >> (2 * kind)) & 3u);
    return int(std::count(kinds_.begin(), kinds_.begin() + size_, kind));
}

void Tray::Count(int kind, int delta) {
    if (kind < 0 || kind >= kCountedKinds)
        return;
    const uint64_t unit = uint64_t(1) << (2 * kind);
    counts_ = delta > 0 ? counts_ + unit : counts_ - unit;
}

int Tray::LastOf(int kind) const {
    for (int i = size_ - 1; i >= 0; --i) {
        if (kinds_[size_t(i)] == kind)
            return i;
    }
    return -1;
}

void Tray::Insert(int index, int card, int kind) {
    for (int i = size_; i > index; --i) {
        cards_[size_t(i)] = cards_[size_t(i - 1)];
        kinds_[size_t(i)] = kinds_[size_t(i - 1)];
    }
    cards_[size_t(index)] = card;
    kinds_[size_t(index)] = kind;
    ++size_;
    Count(kind, +1);
}

void Tray::RemoveAt(int index) {
    Count(kinds_[size_t(index)], -1);
    for (int i = index; i + 1 < size_; ++i) {
        cards_[size_t(i)] = cards_[size_t(i + 1)];
        kinds_[size_t(i)] = kinds_[size_t(i + 1)];
    }
    --size_;
}

void Tray::TakeFront(int count) {
    count = std::clamp(count, 0, size_);
    for (int i = 0; i < count; ++i)
        Count(kinds_[size_t(i)], -1);
    std::copy(cards_.begin() + count, cards_.begin() + size_, cards_.begin());
    std::copy(kinds_.begin() + count, kinds_.begin() + size_, kinds_.begin());
    size_ -= count;
}

Placement Tray::Place(int card, int kind) {
    Placement p;
    p.card = card;
    p.kind = kind;
    const int last = CountOf(kind) > 0 ? LastOf(kind) : -1;
    if (last < 0) {
        p.index = size_;
        Insert(size_, card, kind);
    } else if (CountOf(kind) >= 2 && last > 0) {
        // The pair sits at last - 1 and last; the three leave together.
        p.index = last + 1;
        p.cleared = true;
        p.pair = {cards_[size_t(last - 1)], cards_[size_t(last)]};
        RemoveAt(last);
        RemoveAt(last - 1);
    } else {
        p.index = last + 1;
        Insert(last + 1, card, kind);
    }
    p.full = !p.cleared && Full();
    return p;
}

void Tray::Unplace(const Placement& placement) {
    if (!placement.cleared) {
        RemoveAt(placement.index);
        return;
    }
    Insert(placement.index - 2, placement.pair[0], placement.kind);
    Insert(placement.index - 1, placement.pair[1], placement.kind);
}

}  // namespace rules
