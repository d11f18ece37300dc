/*
 * Keeps the set of collected kinds as bits of one stored integer, read afresh by each method and
 * written only when a mark adds a bit.
 */
#include "player/collection_store.h"

#include <bit>

namespace game {
namespace {

// Fifteen kinds give 0x7FFF; stored bits above these are dropped when marking and left out of the
// count.
constexpr unsigned kAllKinds = (1u << CollectionStore::kKindCount) - 1u;

}  // namespace

void CollectionStore::MarkCollected(int kind) {
    if (kind < 0 || kind >= kKindCount)
        return;
    const unsigned bits = unsigned(store_.GetInt(CollectionKey, 0)) & kAllKinds;
    const unsigned marked = bits | (1u << kind);
    // A write per cleared triple is wasted once the kind is known.
    if (marked != bits)
        store_.SetInt(CollectionKey, int(marked));
}

bool CollectionStore::IsCollected(int kind) const {
    if (kind < 0 || kind >= kKindCount)
        return false;
    return (unsigned(store_.GetInt(CollectionKey, 0)) >> kind) & 1u;
}

int CollectionStore::CollectedCount() const {
    return std::popcount(unsigned(store_.GetInt(CollectionKey, 0)) & kAllKinds);
}

}  // namespace game
