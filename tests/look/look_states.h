#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "look/look_screen.h"
#include "platform/fake/fake_preferences.h"

namespace game {

// What a state shows: the panel to look in (a popup, a page, or the whole screen) and, for a
// popup, the frame that grows in.
struct LookView {
    engine::GameObject* root = nullptr;
    engine::GameObject* frame = nullptr;
};

// One thing a player can have on screen: a home page, a popup of either screen, or the game's
// HUD, opened and filled the way the game does it.
struct LookState {
    const char* name;
    LookScreen::Which which;
    std::function<LookView(engine::Runtime&)> open;
    // Seen by a player on the first run, before any level is played; otherwise by a player
    // well into the game (see FillPlayer).
    bool firstRun = false;
};

// Every page and popup of the home and game screens.
const std::vector<LookState>& LookStates();

// A player with history, so the pages show content rather than their empty states: past the
// tutorial with 150 adventure levels won (three-digit numbers on the map), full leaderboard rows
// with the longest names, and half the collection found.
void FillPlayer(platform::FakePreferences& preferences);

// Closes every popup of the screen and brings the home screen back to its middle page.
void CloseAll(engine::Runtime& runtime, LookScreen::Which which);

inline void PrintTo(const LookState* state, std::ostream* os) {
    *os << state->name;
}

inline std::string SuffixOf(LookScreen::Which which) {
    return which == LookScreen::Which::Home ? "Home" : "Game";
}

}  // namespace game
