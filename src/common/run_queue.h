#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/preferences.h"

namespace game {

// The finished runs waiting to be sent to the world leaderboard, oldest first, kept in the
// player store: each run under a slot key of its own ("q00" to "q49", a ring), with the ring's
// start and length. Every change is one commit, so a kill keeps a run whole or not at all.
class RunQueue {
public:
    static constexpr int kCapacity = 50;
    static constexpr std::string_view headKey = "wqh";
    static constexpr std::string_view countKey = "wqn";

    explicit RunQueue(platform::Preferences& store) : store_(store) {}

    int Size() const;
    bool Empty() const { return Size() == 0; }
    // The oldest run; nothing when none waits.
    std::optional<std::string> Front() const;
    // Adds a run at the back; a full queue first drops its oldest, with a log line.
    void Push(std::string_view entry);
    // The oldest run is done with.
    void PopFront();

    // The slot key of ring position `slot`.
    static std::string SlotKey(int slot);

private:
    int Head() const;

    platform::Preferences& store_;
};

}  // namespace game
