#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kill_sweep/store_state.h"
#include "platform/preferences.h"

namespace tools {

class CommitCounter;
class HeadlessGame;

// A short piece of play that the kill sweep cuts at every commit: the store it starts from, and
// the play itself, through the same taps a player makes.
struct Scenario {
    std::string name;
    std::string description;
    // Writes the player the scenario starts from into an empty store.
    std::function<void(platform::Preferences&)> seed;
    // Plays it on a booted game; records what the screen showed as done. False when the play did
    // not get to its end (a lost level, a screen that never came).
    std::function<bool(HeadlessGame&, const CommitCounter&, std::vector<Shown>&)> play;
    // Game seeds to try, in order, until one plays to the end.
    std::vector<uint64_t> seeds;
};

// A new player's first run: home, every tutorial level, home again, the first adventure level.
Scenario FirstRun();
// A player at the fifth adventure level wins it, gets its gift, and goes on to the sixth.
Scenario GiftWin();
std::vector<Scenario> AllScenarios();

}  // namespace tools
