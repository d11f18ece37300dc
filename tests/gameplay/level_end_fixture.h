#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gameplay/game_fixture.h"
#include "gameplay/game_view.h"

namespace game {

// A game with small level packs for every mode and a handle on the fake ad network.
class LevelEndTest : public ::testing::Test {
protected:
    GameFixture& F() { return *holder; }
    GameController& Ctl() { return holder->Controller(); }
    GameView& View() { return *Ctl().view; }
    PlayerService& Player() { return *holder->player; }

    // `count` levels per mode, each `kinds` kinds of three free cards.
    void WritePacks(int count, int kinds);
    // Boots the game and opens a level of the packs as the home screen does.
    bool OpenPack(GameMode mode, int level) { return holder->Open(mode, "", level); }
    // Taps every kind three times: the board empties.
    void ClearBoard();
    // Taps one card of each of seven kinds: the tray fills.
    void FillTray();
    // The scene as it is after `seconds`; a reload has happened when the controller changed.
    void Advance(double seconds) { holder->Advance(seconds); }

    std::string AdUnit() const;
    void AdReady();
    // The ad plays to its end and grants the reward.
    void WatchAd();
    void AdFailsToShow();

    static bool Shown(const engine::Component* popup) {
        return popup && popup->Object().ActiveSelf();
    }
    std::vector<std::string> EventNames() const { return holder->game.fake.analytics.EventNames(); }
    int Count(const std::string& name) const;

    // A new game with the same packs, for the next case of a table.
    void Fresh();

    std::unique_ptr<GameFixture> holder = std::make_unique<GameFixture>();
    int packCount = 0;
    int kindsPerLevel = 7;
};

}  // namespace game
