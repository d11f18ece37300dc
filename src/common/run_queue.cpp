/*
 * Keeps a ring of up to 50 strings in the preferences, reading its start and length from the store
 * on each call instead of caching them. A push writes the slot behind the last entry; a pop
 * empties the first slot and moves the start on.
 */
#include "common/run_queue.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/logger.h"

namespace game {

std::string RunQueue::SlotKey(int slot) {
    char key[8];
    std::snprintf(key, sizeof key, "q%02d", slot % kCapacity);
    return key;
}

int RunQueue::Head() const {
    const int head = store_.GetInt(headKey, 0);
    // A stored start outside the ring is read as 0, so the slot number stays valid.
    return head >= 0 && head < kCapacity ? head : 0;
}

int RunQueue::Size() const {
    return std::clamp(store_.GetInt(countKey, 0), 0, kCapacity);
}

std::optional<std::string> RunQueue::Front() const {
    if (Empty())
        return std::nullopt;
    return store_.GetString(SlotKey(Head()), "");
}

void RunQueue::Push(std::string_view entry) {
    platform::WriteGroup group(store_);
    if (Size() == kCapacity) {
        engine::Logger::Warning("world leaderboard: ", kCapacity,
                                " runs wait to be sent; the oldest of them is dropped");
        PopFront();
    }
    // Read again, since dropping the oldest run changes both length and start.
    const int count = Size();
    // With start 48 and length 3 the sum is 51, which SlotKey wraps to "q01".
    store_.SetString(SlotKey(Head() + count), entry);
    store_.SetInt(countKey, count + 1);
}

void RunQueue::PopFront() {
    const int count = Size();
    if (count == 0)
        return;
    platform::WriteGroup group(store_);
    const int head = Head();
    // The slot is emptied: the store has no removal of one key, and an empty slot costs nothing.
    store_.SetString(SlotKey(head), "");
    store_.SetInt(headKey, (head + 1) % kCapacity);
    store_.SetInt(countKey, count - 1);
}

}  // namespace game
