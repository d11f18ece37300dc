#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/preferences.h"
#include "player/booster.h"

namespace tools {

// What the player store says about the player, read through the game's own reader.
struct StoreState {
    int mode = 0;
    int highestLevel = 0;
    int currentLevel = 0;
    std::vector<uint8_t> stars;
    std::vector<int> bestScores;
    int maxStage = 0;
    int winStreak = 0;
    int maxWinStreak = 0;
    bool rate = false;
    int64_t date = 0;
    int64_t userDay = 0;
    game::BoosterStock adventureStock{};
    game::BoosterStock rankStock{};
    int rankScore = 0;
    float musicVolume = 1;
    float soundVolume = 1;
    bool vibrate = true;
    int collected = 0;

    static StoreState Read(platform::Preferences& store);
    std::string Describe() const;
};

// Something the screen showed the player as done, and the number of commits that had landed when
// it showed. A kill after that point must find it in the store.
struct Shown {
    enum class What {
        TutorialLevelOpened,  // the next tutorial level is on screen: the one before it is won
        TutorialDone,         // home says the adventure is next
        AdventureOpened,      // an adventure level is on screen
        GiftShown,            // the gift of a won fifth level is on screen
        ResultShown,          // the result popup of a won adventure level is on screen
    };
    What what = What::TutorialDone;
    int landed = 0;
    int level = 0;
    int stars = 0;
    int score = 0;

    std::string Name() const;
};

// Every way the store after a kill went back from the store before the scenario, holds an event
// in part, or lacks what the screen had already shown before commit number `commit`; one line
// each.
std::vector<std::string> CompareAfterKill(const StoreState& before, const StoreState& after,
                                          const std::vector<Shown>& shown, int commit);

}  // namespace tools
