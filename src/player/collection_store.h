#pragma once

#include "platform/preferences.h"

namespace game {

// Which card kinds the player has collected, by kind index 0..14, kept as a bit set.
class CollectionStore {
public:
    static constexpr const char* CollectionKey = "col";
    static constexpr int kKindCount = 15;

    explicit CollectionStore(platform::Preferences& store) : store_(store) {}

    // Counts the kind as collected from now on; kinds outside 0..14 are ignored.
    void MarkCollected(int kind);
    bool IsCollected(int kind) const;
    int CollectedCount() const;

private:
    platform::Preferences& store_;
};

}  // namespace game
