#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/game_boot.h"
#include "common/game_mode.h"
#include "gameplay/cards.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_scene.h"
#include "gameplay/game_view.h"
#include "levels/level_asset.h"
#include "player/player_service.h"

namespace game {

// A path below tests/fixtures/levels.
std::string LevelFixture(const std::string& name);
// `count` free cards in rows of seven, 100 x 120 apart, nothing covering anything.
LevelAsset FlatLevel(int count);
// Level files and a config in a fresh folder that goes away with the value.
struct TempFolder {
    std::filesystem::path path;
    TempFolder();
    ~TempFolder();
    std::string Write(const std::string& name, const std::string& text) const;
    std::string WriteLevel(const std::string& name, const LevelAsset& level) const;
};

// The game on the fake platform, opened at a level as the home screen opens it.
class GameFixture {
public:
    GameFixture();
    ~GameFixture();

    // Boots the services, then opens `file` in `mode` as level `level`; false if the game
    // scene did not come up.
    bool Open(GameMode mode, const std::string& file, int level = 0);
    bool OpenFlat(int cards, GameMode mode = GameMode::Adventure);
    // Kinds of level 0 and the other tuning values, through game.json.
    void SetKinds(int kinds);

    GameController& Controller() const;
    Cards& Board() const;
    GameScene& Hud() const;
    // The rules of the running attempt: board, tray, score, combos, stars, boosters.
    const rules::Game& Rules() const { return *Controller().Rules(); }
    // The card at tray index `i`, and how many the tray holds.
    Card* TrayCard(int i) const { return Controller().TrayCard(i); }
    size_t TraySize() const { return size_t(Controller().TraySize()); }
    std::vector<Card*> TrayCards() const;
    // The free cards, in the order they came on the board.
    std::vector<Card*> FreeCards() const;
    // The first free card of a kind on the board; null when there is none.
    Card* FreeCard(Type type) const;
    // Free cards of `count` different kinds, none of them already in the tray.
    std::vector<Type> KindsOnBoard() const;
    // Taps a card through its button, as a press does. Like a hand, it waits out the rules'
    // least time since its last tap first, so every tap it makes is one the rules take.
    bool Tap(Card* card);
    bool TapKind(Type type) { return Tap(FreeCard(type)); }
    void Advance(double seconds) { game.driver.Advance(seconds); }
    // The fake ad network loads an ad; the ad then plays to its end and grants its reward.
    void AdReady();
    void WatchAd();
    // Whether every tray card rests at the slot of its tray index, at tray scale.
    ::testing::AssertionResult TrayAtRest() const;
    std::vector<Type> TrayKinds() const;

    // Open plays as a player who has met the first tutorial level's coach marks.
    bool coached = true;
    // The adventure stock Open starts with, when set.
    std::optional<BoosterStock> boosters;
    GameBoot game;
    TempFolder folder;
    PlayerService* player = nullptr;

private:
    double lastTap_ = -1e9;
};

}  // namespace game
