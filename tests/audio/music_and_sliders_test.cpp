#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/game_boot.h"
#include "audio/audio_game.h"
#include "audio/audio_service.h"
#include "common/game_mode.h"
#include "game_screen/settings_popup.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_scene_builder.h"
#include "home/home_controller.h"
#include "look/recording_audio.h"
#include "player/player_service.h"

namespace game {
namespace {

// The whole game on the headless driver with every clip it starts recorded.
class MusicAndSlidersTest : public ::testing::Test {
protected:
    enum class Screen { Home, Game };

    void SetUp() override { Fresh(); }
    void Fresh() {
        boot.reset();
        recorded = std::make_unique<RecordingAudio>();
        boot = std::make_unique<GameBoot>();
        boot->Runtime().GetSystem<engine::Audio>().SetOutput(recorded.get());
        ASSERT_TRUE(boot->Boot("Scenes/Entry", 3));
        ASSERT_NE(Rt().Find("Home"), nullptr);
    }
    void TearDown() override { boot.reset(); }

    engine::Runtime& Rt() { return boot->Runtime(); }
    AudioService& Audio() { return *boot->Get<AudioService>(); }
    int Started(const std::string& clip) const {
        return int(std::count(recorded->played.begin(), recorded->played.end(), clip));
    }
    void OpenGame() {
        LaunchGame(Rt(), GameMode::Adventure, 0, "");
        boot->driver.Frames(2);
        ASSERT_NE(Rt().Find("Game"), nullptr);
    }
    void Load(const char* scene) {
        Rt().LoadScene(scene);
        boot->driver.Frames(2);
    }
    // Opens the settings popup of the screen on show, as its button does.
    SettingsPopup& OpenSettings(Screen screen) {
        if (screen == Screen::Home) {
            boot->driver.Get<HomeController>("Home")->OpenSetting();
        } else {
            boot->driver.Get<GameController>("Game")->ButtonSettings();
        }
        engine::GameObject* root = Rt().Find(screen == Screen::Home ? "Home" : "Game");
        return *root->GetComponentInChildren<SettingsPopup>();
    }

    // Outlives the runtime, whose channels it holds.
    std::unique_ptr<RecordingAudio> recorded;
    std::unique_ptr<GameBoot> boot;
};

TEST_F(MusicAndSlidersTest, EveryScenePlayingTheTrackCarriesItOnFromWhereItIs) {
    // Start-up starts and stops it once (the entry scene); the home screen then starts it.
    ASSERT_TRUE(Audio().IsMusicPlaying());
    const int started = Started("music");
    OpenGame();
    Load("Game");  // the next level or a replay
    Load("Home");
    Load("Home");
    EXPECT_TRUE(Audio().IsMusicPlaying());
    EXPECT_EQ(Started("music"), started) << "a scene started the track again from its beginning";
}

TEST_F(MusicAndSlidersTest, MusicSilencedBySliderStaysStoppedAcrossScenesUntilTurnedUp) {
    const int started = Started("music");
    OpenSettings(Screen::Home).musicSlider->SetValue(0.0f);
    EXPECT_FALSE(Audio().IsMusicPlaying()) << "a silent track must not run on unheard";
    OpenGame();
    Load("Game");
    EXPECT_FALSE(Audio().IsMusicPlaying());
    EXPECT_EQ(Started("music"), started);

    OpenSettings(Screen::Game).musicSlider->SetValue(0.4f);
    EXPECT_TRUE(Audio().IsMusicPlaying());
    EXPECT_EQ(Started("music"), started + 1);
    EXPECT_FLOAT_EQ(boot->Get<PlayerService>()->GetMusicVolume(), 0.4f);
    Load("Home");
    EXPECT_TRUE(Audio().IsMusicPlaying());
    EXPECT_EQ(Started("music"), started + 1);
}

TEST_F(MusicAndSlidersTest, HomeAndGameSlidersClickAlike) {
    // Frames of a one-second drag (a change every frame) that played "button1".
    std::vector<std::vector<int>> clicksOf;
    for (Screen screen : {Screen::Home, Screen::Game}) {
        SCOPED_TRACE(screen == Screen::Home ? "home" : "game");
        Fresh();
        if (screen == Screen::Game)
            OpenGame();
        SettingsPopup& settings = OpenSettings(screen);
        boot->driver.Advance(0.5);

        // A single change after a quiet spell always sounds.
        int before = Started("button1");
        settings.soundSlider->SetValue(0.5f);
        EXPECT_EQ(Started("button1"), before + 1);

        std::vector<int> clicks;
        for (int frame = 0; frame < 60; ++frame) {
            boot->driver.Frames(1);
            before = Started("button1");
            settings.musicSlider->SetValue(0.2f + 0.01f * float(frame));
            settings.soundSlider->SetValue(0.8f - 0.01f * float(frame));  // both in one frame
            const int now = Started("button1");
            ASSERT_LE(now - before, 1) << "frame " << frame;
            if (now > before)
                clicks.push_back(frame);
        }
        // Ticks at a steady pace, never a buzz of one click per frame.
        ASSERT_GE(clicks.size(), 4u);
        for (size_t i = 1; i < clicks.size(); ++i) {
            const double gap = (clicks[i] - clicks[i - 1]) / 60.0;
            EXPECT_GE(gap, AudioGame::kSliderStepInterval - 1e-9) << "click " << i;
            EXPECT_LE(gap, AudioGame::kSliderStepInterval + 1 / 60.0 + 1e-9) << "click " << i;
        }
        clicksOf.push_back(clicks);
    }
    EXPECT_EQ(clicksOf[0], clicksOf[1]);
}

}  // namespace
}  // namespace game
