/*
 * Boots the game on a fake platform and follows the entry scene: it builds the services once,
 * keeps them across scene loads and hands over to home. Most tests pick a start scene and a number
 * of frames, then look at the scene, the service container and the calls the fakes recorded.
 * Further tests start elsewhere, enter twice, finish a fetch late or remove the platform. The
 * second fixture works without a scene and checks how EntryModel reads its build settings from a
 * JSON file.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "ads_analytics/ads_service.h"
#include "ads_analytics/analytics_service.h"
#include "ads_analytics/attribution_service.h"
#include "ads_analytics/tracking_service.h"
#include "app/entry_model.h"
#include "app/game_boot.h"
#include "audio/audio_service.h"
#include "common/constants.h"
#include "common/display_service.h"
#include "common/game_mode.h"
#include "common/game_service.h"
#include "common/world_leaderboard.h"
#include "engine/core/logger.h"
#include "engine/ui/text.h"
#include "home/home_model.h"
#include "platform/desktop/sqlite_preferences.h"
#include "platform/temp_dir.h"
#include "player/player_service.h"

namespace game {
namespace {

class EntrySceneTest : public ::testing::Test {
protected:
    // The switch is static and outlives the test, so TearDown has to turn the output on again.
    void SetUp() override { engine::Logger::SetStderr(false); }
    void TearDown() override { engine::Logger::SetStderr(true); }
    GameBoot game;
};

TEST_F(EntrySceneTest, BuildsEveryServiceInOrderAndHandsOverToHome) {
    ASSERT_TRUE(game.Boot("Scenes/Entry", 1));
    EXPECT_EQ(game.Runtime().CurrentSceneName(), "Scenes/Home");
    GameServices* services = game.Services();
    ASSERT_NE(services, nullptr);
    // The whole order is compared, so registering a service earlier, later or additionally fails
    // here.
    EXPECT_EQ(services->Container().RegistrationOrder(),
              (std::vector<std::type_index>{
                  typeid(AudioService), typeid(DisplayService), typeid(game::PlayerService),
                  typeid(GameService), typeid(AnalyticsService), typeid(AdsService),
                  typeid(AttributionService), typeid(TrackingService), typeid(WorldLeaderboard)}));
    // These objects must be marked as survivors, or loading the next scene would take them away.
    // The entry scene's own object has to be gone.
    for (const char* kept : {"GameServices", "Music", "Sound"}) {
        engine::GameObject* object = game.Runtime().Find(kept);
        ASSERT_NE(object, nullptr) << kept;
        EXPECT_TRUE(game.Runtime().IsSurvivor(object)) << kept;
    }
    EXPECT_EQ(game.Runtime().Find("Entry"), nullptr);
    EXPECT_EQ(game.Runtime().Clock().targetFrameRate, 60);
    EXPECT_EQ(game.fake.attribution.calls, (std::vector<std::string>{"Init", "Start"}));
    EXPECT_EQ(game.fake.attribution.devKey, "local-attribution-key");
    EXPECT_EQ(game.fake.ads.sdkKey, "local-sdk-key");
    // Home's object tree already exists at the end of the single frame that was run.
    EXPECT_NE(game.Runtime().Find("Home/Screen/Pages/Content/Main/ButtonPlay"), nullptr);
}

// The home scene is drawn once between its creation and its first frame; on a cold start over a
// stored player past the tutorial, that picture already shows the player's level, stars and
// buttons, never the placeholders the scene is built with.
TEST_F(EntrySceneTest, TheFirstPictureOfHomeShowsTheStoredProgress) {
    // Declared before both stores, so the directory is removed only after they are closed.
    tests::TempDir dir;
    {
        // The inner scope closes this store before the game opens its own on the same directory,
        // so the progress has to come back from disk.
        platform::SqlitePreferences prepared(dir.Path());
        game::PlayerService player(prepared);
        player.SetGameMode(int(GameMode::Adventure));
        player.SetHighestLevel(5);
        player.SetListStars({3, 2, 3});
    }
    platform::SqlitePreferences store(dir.Path());
    // Has to happen before Boot, because the services are built from this platform and read the
    // player during the build.
    game.Runtime().GetSystem<platform::PlatformLink>().platform.preferences = &store;
    // The hand-over frame: home is built, its first frame not yet run.
    ASSERT_TRUE(game.Boot("Scenes/Entry", 1));
    ASSERT_EQ(game.Runtime().CurrentSceneName(), "Scenes/Home");
    const std::string main = "Home/Screen/Pages/Content/Main/";
    // The button names the level to play next: the highest level is 5, so it shows 6.
    EXPECT_EQ(game.driver.Get<engine::Text>(main + "ButtonPlay/LabelArea/Label")->text, "Level 6");
    const int total = 3 * game.driver.Get<HomeModel>("Home")->totalLevelNormal;
    // The stored stars add up to 3 + 2 + 3 = 8, out of three for each normal level.
    EXPECT_EQ(game.driver.Get<engine::Text>(main + "TotalStars/TextArea/Text")->text,
              "8/" + std::to_string(total));
    EXPECT_TRUE(game.Runtime().Find(main + "ButtonRanked")->ActiveSelf());
    EXPECT_TRUE(game.Runtime().Find(main + "ButtonSelectLevel")->ActiveSelf());
    // Running home's first frames must not change what the first picture showed.
    game.driver.Frames(2);
    EXPECT_EQ(game.driver.Get<engine::Text>(main + "ButtonPlay/LabelArea/Label")->text, "Level 6");
}

TEST_F(EntrySceneTest, AnySceneOpenedWithoutServicesEndsAtHomeWithOneBuild) {
    for (const char* start : {"Scenes/Home", "Game"}) {
        SCOPED_TRACE(start);
        // Each start scene gets its own runtime and fakes, so the attribution calls counted below
        // belong to one boot.
        GameBoot fresh;
        fresh.Runtime().RegisterScene("Game", [](engine::Runtime& rt) {
            // Stands in for the real game scene: it creates its board only when the services are
            // there, and otherwise leaves the rest to the entry scene.
            if (GameServices::FindOrLoadEntry(rt))
                rt.CreateObject("Board");
        });
        ASSERT_TRUE(fresh.Boot(start, 0));
        // No frame has run yet, so the services are still missing; the three frames that follow
        // lead through entry to home.
        EXPECT_EQ(fresh.Services(), nullptr);
        fresh.driver.Frames(3);
        EXPECT_EQ(fresh.Runtime().CurrentSceneName(), "Scenes/Home");
        EXPECT_NE(fresh.Services(), nullptr);
        // Init and Start, once each. A second build of the services would make it four.
        EXPECT_EQ(fresh.fake.attribution.calls.size(), 2u);
    }
}

TEST_F(EntrySceneTest, ASecondEntrySceneKeepsTheServicesAndStillGoesHome) {
    ASSERT_TRUE(game.Boot());
    AudioService* audio = game.Get<AudioService>();
    game.Runtime().LoadScene("Scenes/Entry");
    game.driver.Frames(2);
    EXPECT_EQ(game.Runtime().CurrentSceneName(), "Scenes/Home");
    // The same pointer means the old service was kept, not replaced by an equal one. The single
    // tagged object and the two attribution calls confirm that nothing was built twice.
    EXPECT_EQ(game.Get<AudioService>(), audio);
    EXPECT_EQ(game.Runtime().FindAllWithTag(Constants::ServicesTag).size(), 1u);
    EXPECT_EQ(game.fake.attribution.calls.size(), 2u);
}

TEST_F(EntrySceneTest, StoredSettingsReachTheAudioServiceAndLaterChangesArriveOnce) {
    // Stored before Boot, so these values can only reach the audio service through the build. The
    // on switches of music and sound are left unset and must come out true.
    game.fake.preferences.SetFloat("mvl", 0.5f);
    game.fake.preferences.SetFloat("svl", 0.25f);
    game.fake.preferences.SetInt("vbr", 0);
    ASSERT_TRUE(game.Boot("Scenes/Entry", 0));
    AudioService* audio = game.Get<AudioService>();
    EXPECT_FLOAT_EQ(audio->MusicVolume(), 0.5f);
    EXPECT_FLOAT_EQ(audio->SoundVolume(), 0.25f);
    EXPECT_FALSE(audio->VibrateOn());
    EXPECT_TRUE(audio->MusicOn());
    EXPECT_TRUE(audio->SoundOn());
    EXPECT_FALSE(audio->IsMusicPlaying());  // the entry scene ends with the music stopped

    game.driver.Frames(1);
    EXPECT_TRUE(audio->IsMusicPlaying());  // home starts it

    std::vector<float> heard;
    Subscription listen = audio->OnMusicVolumeChanged.Add([&](float v) { heard.push_back(v); });
    game.Get<game::PlayerService>()->SetMusicVolume(0.75f);
    // Exactly one entry: if the player's change were wired to the audio service twice, 0.75 could
    // be heard twice.
    EXPECT_EQ(heard, (std::vector<float>{0.75f}));
    game.Get<game::PlayerService>()->SetVibrate(true);
    EXPECT_TRUE(audio->VibrateOn());
}

TEST_F(EntrySceneTest, AFetchThatEndsAfterTheHandOverNeverPullsThePlayerOutOfAGame) {
    // Set before Boot, so the start-up answers stay pending while the entry scene hands over.
    game.fake.analytics.immediate = false;
    game.Runtime().RegisterScene("Game", [](engine::Runtime& rt) { rt.CreateObject("Board"); });
    ASSERT_TRUE(game.Boot());
    game.Runtime().LoadScene("Game");
    game.driver.Frames(1);
    game.Runtime().SetTimeScale(0.0f);  // a paused popup
    // The answers arrive in the middle of a paused game. Neither the scene nor the time scale of 0
    // may change because of them.
    game.fake.analytics.CompleteAll();
    game.driver.Frames(1);
    EXPECT_EQ(game.Runtime().CurrentSceneName(), "Game");
    EXPECT_EQ(game.Runtime().TimeScale(), 0.0f);
    // Shows that the fetch really ran to its end; without this the test would also pass if nothing
    // had arrived.
    EXPECT_EQ(game.fake.analytics.calls.back(), "Activate");
}

TEST_F(EntrySceneTest, WithoutAPlatformNothingIsBuiltAndTheErrorIsLogged) {
    game.Runtime().GetSystem<platform::PlatformLink>().platform = {};
    // The logger's counts carry on from earlier tests, so only the difference is compared.
    const int errors = engine::Logger::Count(engine::LogLevel::Error);
    // Boot itself still succeeds; the missing platform shows in the absent services and in one
    // logged error.
    ASSERT_TRUE(game.Boot("Scenes/Entry", 0));
    EXPECT_EQ(game.Services(), nullptr);
    EXPECT_EQ(engine::Logger::Count(engine::LogLevel::Error), errors + 1);
}

class BuildSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Logger::SetStderr(false); }
    void TearDown() override {
        // Harmless when the test wrote no file, as std::remove then just returns an error.
        std::remove(path.c_str());
        engine::Logger::SetStderr(true);
    }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before LoadFrom opens the file.
    void Write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    // One file per test and process: ctest runs the cases of this fixture side by side.
    std::string path = ::testing::TempDir() + "/tiletray_build_settings_" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                       std::to_string(::getpid()) + ".json";
    EntryModel model;
};

TEST_F(BuildSettingsTest, ReadsEveryFieldAndKeepsDefaultsForMissingOnes) {
    // The unknown key "extra" must not make the load fail, and the fields left out keep the
    // model's own defaults, such as "url" for the two other links.
    Write(R"({"sdkKey": "k-123", "rewardedIdAndroid": "unit-9", "rateURL": "store", "extra": 4})");
    EXPECT_TRUE(model.LoadFrom(path));
    EXPECT_EQ(model.sdkKey, "k-123");
    EXPECT_EQ(model.rewardedIdAndroid, "unit-9");
    EXPECT_EQ(model.rateURL, "store");
    EXPECT_EQ(model.tosURL, "url");
    EXPECT_EQ(model.privacyURL, "url");
    EXPECT_EQ(model.attributionDevKey, "");
}

TEST_F(BuildSettingsTest, BadFilesWarnWithTheirNameAndNeverLeakAKey) {
    struct Case {
        const char* label;
        const char* text;  // null: no file at all
    };
    // The malformed text lacks its closing brace. The wrong-type text is valid JSON whose key is
    // fine but whose rateURL is a number, so the load has to fail on a single field.
    for (const Case& c : {Case{"missing", nullptr}, Case{"malformed", "{\"sdkKey\": \"secret-1\""},
                          Case{"not an object", "[1, 2]"},
                          Case{"wrong type", R"({"sdkKey": "secret-1", "rateURL": 5})"}}) {
        SCOPED_TRACE(c.label);
        // Clears away the file of the previous case, so each case starts with none.
        std::remove(path.c_str());
        if (c.text)
            Write(c.text);
        // A new model each time, so the check on rateURL below sees defaults and not what an
        // earlier case left.
        EntryModel fresh;
        const int warnings = engine::Logger::Count(engine::LogLevel::Warning);
        EXPECT_FALSE(fresh.LoadFrom(path));
        // One warning per bad file, not one per field. Its text must name the file but must not
        // quote the key's value found in it.
        EXPECT_EQ(engine::Logger::Count(engine::LogLevel::Warning), warnings + 1);
        EXPECT_NE(engine::Logger::LastMessage().find(path), std::string::npos);
        EXPECT_EQ(engine::Logger::LastMessage().find("secret-1"), std::string::npos);
        // A failed load leaves this field at its default, also where the file held the number 5
        // for it.
        EXPECT_EQ(fresh.rateURL, "url");
    }
}

}  // namespace
}  // namespace game
