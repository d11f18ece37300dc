/*
 * Checks the comparison of a player's stored state before an event with the state found after a
 * kill, which returns one sentence for each thing that went wrong. Two helpers give the state
 * before and after a won level, and the tests bend these to stand for lost or partly landed
 * writes. The first test judges the states alone; the second adds what the screen had already
 * shown the player.
 */
#include "kill_sweep/store_state.h"

#include <gtest/gtest.h>

#include <functional>

namespace tools {
namespace {

// A player at the fifth adventure level, as the gift scenario starts.
StoreState AtLevelFive() {
    StoreState s;
    s.mode = 1;
    // Levels count from 0, so 4 is the fifth level, and the four finished ones have their stars
    // and scores at indexes 0 to 3. The messages count from 1.
    s.highestLevel = 4;
    s.currentLevel = 4;
    s.stars = {3, 2, 3, 1};
    s.bestScores = {30, 25, 40, 12};
    s.maxStage = 3;
    s.winStreak = 2;
    s.adventureStock = {1, 2, 1, 0};
    return s;
}

// The same player once level five is won whole: stars, score, level, streak and gift.
StoreState LevelFiveWon() {
    StoreState s = AtLevelFive();
    s.highestLevel = 5;
    s.currentLevel = 5;
    s.stars.push_back(2);
    s.bestScores.push_back(90);
    s.maxStage = 4;
    s.winStreak = 3;
    // The gift: booster 1 goes from 2 to 3.
    s.adventureStock[1] = 3;
    return s;
}

struct Case {
    const char* name;
    std::function<void(StoreState&)> change;  // applied to the won state
    const char* finding;                      // empty when nothing is wrong
};

TEST(CompareAfterKill, FindsWhatWentBackOrLandedInPart) {
    // Both the whole win and the untouched state must pass, since a kill may fall on either side
    // of the commit; what lies between them is a fault.
    const Case cases[] = {
        {"a whole win", [](StoreState&) {}, ""},
        {"nothing happened yet", [](StoreState& s) { s = AtLevelFive(); }, ""},
        {"a star lost", [](StoreState& s) { s.stars[0] = 1; }, "the stars of level 1 went back"},
        {"a score lost", [](StoreState& s) { s.bestScores.resize(2); },
         "the best score of level 3 went back"},
        {"a booster lost", [](StoreState& s) { s.adventureStock[0] = 0; },
         "the stock of booster 0 went back"},
        {"back in the tutorial", [](StoreState& s) { s.mode = 0; }, "progress went back"},
        {"a setting moved", [](StoreState& s) { s.musicVolume = 0.2f; }, "a setting changed"},
        {"the gift without its win",
         [](StoreState& s) {
             s = AtLevelFive();
             s.adventureStock[1] = 3;
         },
         "the stock grew by 1 but 0 gift levels were won"},
        {"the streak without its win",
         [](StoreState& s) {
             s = AtLevelFive();
             s.winStreak = 3;
         },
         "the win streak grew by 1 but 0 levels were won"},
        {"a level reached that nothing won",
         [](StoreState& s) {
             // A fresh state has no stars or scores, so nothing supports an index of 2, which
             // opens level 3.
             s = StoreState();
             s.mode = 1;
             s.highestLevel = 2;
         },
         "the adventure opens at level 3 but only 0 levels have a result"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreState after = LevelFiveWon();
        c.change(after);
        const std::vector<std::string> found = CompareAfterKill(AtLevelFive(), after, {}, 100);
        if (std::string(c.finding).empty()) {
            // The message is built only when the expectation fails, so front() is not called on an
            // empty list.
            EXPECT_TRUE(found.empty()) << found.front();
            continue;
        }
        ASSERT_FALSE(found.empty());
        bool named = false;
        // One change can break several rules, so the expected text may stand anywhere in the list.
        for (const std::string& f : found)
            named = named || f.find(c.finding) != std::string::npos;
        EXPECT_TRUE(named) << found.front();
    }
}

// A result on screen binds the kills after the commits that had landed when it showed.
TEST(CompareAfterKill, WhatTheScreenShowedBindsOnlyTheKillsAfterIt) {
    // Shown once 3 commits had landed: level index 4 with 2 stars and a score of 90, the same
    // result as in the won state.
    const Shown result{Shown::What::ResultShown, 3, 4, 2, 90};
    const StoreState before = AtLevelFive();
    StoreState streakAndGiftOnly = before;
    streakAndGiftOnly.winStreak = 3;
    streakAndGiftOnly.adventureStock[1] = 3;
    // Looks for this one sentence only, because a state that landed in part draws other findings
    // too.
    auto mentionsResult = [](const std::vector<std::string>& found) {
        for (const std::string& f : found) {
            if (f.find("after the result of level 5 on screen") != std::string::npos)
                return true;
        }
        return false;
    };
    // A kill at commit 3 is not bound by the screen, but one at commit 4 is.
    EXPECT_FALSE(mentionsResult(CompareAfterKill(before, before, {result}, 3)));
    EXPECT_TRUE(mentionsResult(CompareAfterKill(before, before, {result}, 4)));
    // The streak and the gift do not stand in for the result: without its stars and score it still
    // counts as lost.
    EXPECT_TRUE(mentionsResult(CompareAfterKill(before, streakAndGiftOnly, {result}, 4)));
    EXPECT_FALSE(mentionsResult(CompareAfterKill(before, LevelFiveWon(), {result}, 4)));

    StoreState lowerStars = LevelFiveWon();
    // The result is there, but with 1 star where the screen showed 2.
    lowerStars.stars[4] = 1;
    EXPECT_TRUE(mentionsResult(CompareAfterKill(before, lowerStars, {result}, 9)));
}

}  // namespace
}  // namespace tools
