#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/game_boot.h"
#include "common/asset_path.h"
#include "common/game_parameter.h"
#include "home/home_controller.h"
#include "home/home_model.h"
#include "player/player_service.h"

namespace game {

// The game booted through the entry scene onto the home screen, with a stand-in "Game" scene
// that takes the launch parameters the way the real one does.
class HomeTest : public ::testing::Test {
protected:
    static constexpr const char* kMain = "Home/Screen/Pages/Content/Main/";

    HomeTest() {
        game.Runtime().RegisterScene("Game", [this](engine::Runtime& rt) {
            rt.CreateObject("Board");
            launched = GameParameter::TakeInto(rt, *game.Get<game::PlayerService>());
        });
    }

    // First frame of the home screen done.
    void Open() { ASSERT_TRUE(game.Boot("Scenes/Entry", 3)); }
    // Another visit: the home scene built afresh, as when a game returns to it.
    void Reopen() {
        game.Runtime().LoadScene("Home");
        game.driver.Frames(2);
    }
    engine::GameObject* Find(const std::string& path) { return game.Runtime().Find(path); }
    bool Shown(const std::string& popup) {
        engine::GameObject* o = Find("Home/Popups/" + popup);
        return o && o->ActiveInHierarchy();
    }
    HomeController& Controller() { return *game.driver.Get<HomeController>("Home"); }
    game::PlayerService& Player() { return *game.Get<game::PlayerService>(); }
    // Date ticks of a day relative to the fake device's today (2024-03-01).
    static int64_t Ticks(int year, int month, int day) {
        return game::PlayerService::DateToTicks(platform::LocalDate{year, month, day});
    }
    void StoreDate(int64_t ticks) { game.fake.preferences.SetString("dtm", std::to_string(ticks)); }

    // Adventure levels the map shows: the shipped pack's size.
    static int Levels() {
        return HomeModel::LevelsInManifest(AssetPath("levels/adventure/manifest.json"),
                                           HomeModel::kDefaultLevels);
    }
    static std::string StarTotal(int stars) {
        return std::to_string(stars) + "/" + std::to_string(3 * Levels());
    }

    GameBoot game;
    platform::FakePreferences& prefs = game.fake.preferences;
    std::optional<GameParameter::Launch> launched;
};

}  // namespace game
