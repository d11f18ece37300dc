/*
 * Sets up and drives whole levels for the tests of a level's end: small packs are written to the
 * game's folder, cards are tapped until the board is empty or the tray full, and the fake ad
 * network's callbacks are delivered by hand. Packs must be written before a level is opened.
 */
#include "gameplay/level_end_fixture.h"

#include <algorithm>

namespace game {

// The counts are kept so that Fresh can write the same packs again. With two levels of seven kinds
// the image list reads "7, 7", and each level holds 21 cards.
void LevelEndTest::WritePacks(int count, int kinds) {
    kindsPerLevel = kinds;
    packCount = count;
    std::string list;
    std::string files;
    for (int i = 0; i < count; ++i) {
        list += (i ? ", " : "") + std::to_string(kinds);
        files += std::string(i ? ", " : "") + "{\"file\": \"" + std::to_string(i) + ".json\"}";
    }
    holder->folder.Write("game.json", "{\"amountImageNormal\": [" + list +
                                          "], \"amountImageTutorial\": [" + list + "]}");
    for (const char* mode : {"tutorial", "adventure", "rank"}) {
        const std::string dir = std::string("levels/") + mode + "/";
        holder->folder.Write(dir + "manifest.json", "{\"levels\": [" + files + "]}");
        for (int i = 0; i < count; ++i)
            holder->folder.WriteLevel(dir + std::to_string(i) + ".json", FlatLevel(kinds * 3));
    }
}

// The old game is destroyed here, so references taken from it must not be used afterwards.
void LevelEndTest::Fresh() {
    holder = std::make_unique<GameFixture>();
    WritePacks(packCount, kindsPerLevel);
}

void LevelEndTest::ClearBoard() {
    // Twenty rounds bound the loop if a kind does not leave the board.
    for (int round = 0; round < 20 && !holder->KindsOnBoard().empty(); ++round) {
        const Type kind = holder->KindsOnBoard().front();
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(holder->TapKind(kind));
        Advance(0.3);
    }
    ASSERT_TRUE(holder->KindsOnBoard().empty());
}

void LevelEndTest::FillTray() {
    // Different kinds are needed, since three alike would clear and make room again.
    const std::vector<Type> kinds = holder->KindsOnBoard();
    ASSERT_GE(kinds.size(), 7u);
    for (size_t i = 0; i < 7; ++i)
        ASSERT_TRUE(holder->TapKind(kinds[i]));
}

std::string LevelEndTest::AdUnit() const {
    const auto& requests = holder->game.fake.ads.loadRequests;
    return requests.empty() ? std::string() : requests.front();
}

void LevelEndTest::AdReady() {
    holder->game.fake.ads.DeliverLoaded(AdUnit());
}

void LevelEndTest::WatchAd() {
    platform::FakeAdSdk& ads = holder->game.fake.ads;
    // The reward arrives between display and hiding.
    ads.DeliverDisplayed(AdUnit());
    ads.DeliverReceived(AdUnit());
    ads.DeliverHidden(AdUnit());
}

void LevelEndTest::AdFailsToShow() {
    holder->game.fake.ads.DeliverDisplayFailed(AdUnit());
}

int LevelEndTest::Count(const std::string& name) const {
    const std::vector<std::string> names = EventNames();
    return int(std::count(names.begin(), names.end(), name));
}

}  // namespace game
