/*
 * Pins down how AudioService treats its switches, master volumes and listeners, and what reaches
 * the players behind it. The tests act on the service and then look at the channels: its own, the
 * music track, or those of the scene's Sounds. An audible volume is the master volume times the
 * base volume given in AudioFixture, which is where the expected numbers come from.
 */
#include <gtest/gtest.h>

#include "audio/audio_fixture.h"

namespace game {
namespace {

class AudioServiceTest : public ::testing::Test {
protected:
    AudioFixture f;
    // Bound to the object f owns, so it must stay declared after f, as members are initialized in
    // order of declaration.
    AudioService& audio = *f.audio;
};

TEST_F(AudioServiceTest, StartsSilentWithItsChannelsAtTheirBaseVolumes) {
    EXPECT_FALSE(audio.SoundOn());
    EXPECT_FALSE(audio.MusicOn());
    EXPECT_EQ(audio.SoundVolume(), 0.0f);
    // The base volume stands although the master volume reads 0: the product is applied only once
    // a volume is set.
    EXPECT_FLOAT_EQ(audio.Channel("button1")->Volume(), 0.8f);
    EXPECT_FLOAT_EQ(audio.Channel("button2")->Volume(), 0.5f);
    // "pop" belongs to the scene's Sounds, not to the service's own channels.
    EXPECT_EQ(audio.Channel("pop"), nullptr);
    // The music player follows the service from its construction.
    EXPECT_EQ(audio.OnMusicChanged.ListenerCount(), 1u);
    EXPECT_EQ(audio.OnMusicVolumeChanged.ListenerCount(), 1u);
}

TEST_F(AudioServiceTest, OnceTheRuntimeHasFreedItsPlayersEveryCallIsSilent) {
    // The music player and the own channels live on objects the runtime frees (at exit, before
    // the service goes); the service must not reach into them afterwards.
    audio.SetMusicVolume(1.0f);
    audio.SetSoundVolume(1.0f);
    audio.SetSoundOn(true);
    audio.SetMusicOn(true);
    // Makes sure there is something playing to lose; otherwise the silence checked below would
    // prove nothing.
    ASSERT_TRUE(audio.IsMusicPlaying());
    engine::Runtime& rt = f.game.Runtime();
    rt.Find("Music")->Destroy();
    rt.Find("Sound")->Destroy();
    // Lets the runtime carry out the destruction; the assertion that follows confirms the music
    // object is gone.
    f.game.driver.Frames(1);
    ASSERT_EQ(rt.Find("Music"), nullptr);

    EXPECT_FALSE(audio.IsMusicPlaying());
    EXPECT_EQ(audio.Channel("button1"), nullptr);
    // These calls pass by returning without touching a freed player, with the switches still on to
    // tempt them.
    audio.PlayMusic();
    audio.FadeMusic(1.0f);
    audio.StopMusic();
    audio.SetMusicOn(true);
    audio.SetSoundVolume(0.5f);
    audio.PlayButton1();
    audio.SetSoundOn(false);
    EXPECT_FALSE(audio.IsMusicPlaying());
    // The setting itself is still stored, though no channel is left to apply it to.
    EXPECT_FLOAT_EQ(audio.SoundVolume(), 0.5f);
}

TEST_F(AudioServiceTest, SwitchingOffStopsBeforeListenersHear) {
    audio.SetMusicVolume(1.0f);
    audio.SetSoundVolume(1.0f);
    audio.SetSoundOn(true);
    audio.SetMusicOn(true);
    audio.PlayWin();
    ASSERT_TRUE(audio.IsMusicPlaying());
    ASSERT_TRUE(audio.Channel("win")->IsPlaying());

    // Each listener notes the playing state at the moment it is called, which shows whether the
    // stop came before the announcement. No frame runs in this test, so the clips cannot simply
    // have ended.
    std::vector<std::string> heard;
    Subscription a = audio.OnMusicChanged.Add([&](bool on) {
        heard.push_back(std::string("music ") + (on ? "on" : "off") +
                        (audio.IsMusicPlaying() ? " playing" : " stopped"));
    });
    Subscription b = audio.OnSoundChanged.Add([&](bool on) {
        heard.push_back(std::string("sound ") + (on ? "on" : "off") +
                        (audio.Channel("win")->IsPlaying() ? " playing" : " stopped"));
    });
    audio.SetMusicOn(false);
    audio.SetSoundOn(false);
    // Switching on again announces the change but does not resume the sound that was cut off.
    audio.SetSoundOn(true);
    EXPECT_EQ(heard, (std::vector<std::string>{"music off stopped", "sound off stopped",
                                               "sound on stopped"}));
}

TEST_F(AudioServiceTest, MusicOnWithNoVolumeStopsTheTrackButStillAnnounces) {
    audio.SetMusicVolume(0.5f);  // the player starts the track
    ASSERT_TRUE(audio.IsMusicPlaying());
    audio.SetMusicVolume(0.0f);
    int announced = 0;
    // Adds 1 for "on" and 0 for "off", so only announcements of music going on are counted.
    Subscription s = audio.OnMusicChanged.Add([&](bool on) { announced += on; });
    audio.SetMusicOn(true);
    EXPECT_FALSE(audio.IsMusicPlaying());
    EXPECT_EQ(announced, 1);
    // At volume 0 neither call may start the track, even with the music switched on.
    audio.PlayMusic();
    audio.FadeMusic(1.0f);
    EXPECT_FALSE(audio.IsMusicPlaying());
    audio.SetMusicVolume(0.4f);
    audio.StopMusic();  // reaches the player whatever the settings
    EXPECT_FALSE(audio.IsMusicPlaying());
}

TEST_F(AudioServiceTest, OwnSoundsPlayAtMasterTimesBaseVolumeAndNotAtZero) {
    audio.SetSoundOn(true);
    audio.SetSoundVolume(0.5f);
    // 0.5 master * 0.8 base = 0.4.
    EXPECT_FLOAT_EQ(audio.Channel("button1")->Volume(), 0.4f);
    audio.PlayButton1();
    EXPECT_TRUE(audio.Channel("button1")->IsPlaying());
    // Clears the channel, so that button1 being silent at the end means the later play was
    // refused.
    audio.StopAllSound();

    std::vector<float> heard;
    // Added after the change to 0.5, so the list holds just the change to 0.
    Subscription s = audio.OnSoundVolumeChanged.Add([&](float v) { heard.push_back(v); });
    audio.SetSoundVolume(0.0f);
    EXPECT_EQ(heard, (std::vector<float>{0.0f}));
    for (const char* name : {"button1", "button2", "win", "countdown"}) {
        EXPECT_EQ(audio.Channel(name)->Volume(), 0.0f) << name;
    }
    audio.PlayButton1();
    audio.PlayCountDown();
    EXPECT_FALSE(audio.Channel("button1")->IsPlaying());
    EXPECT_FALSE(audio.Channel("countdown")->IsPlaying());
}

// Volumes must be computed from the base each time, not from the current value. The track gives
// 0.3 * 0.5 = 0.15 in both rounds; multiplying again would give 0.3 * 0.15 = 0.045 in the second.
// Likewise "pop" stays at 0.5 * 0.6 = 0.3.
TEST_F(AudioServiceTest, TheSameVolumeTwiceLeavesEveryPlayerAsOnce) {
    audio.SetSoundOn(true);
    audio.SetMusicOn(true);
    f.game.driver.Frames(1);  // players apply the master volume
    for (int i = 0; i < 2; ++i) {
        audio.SetMusicVolume(0.3f);
        audio.SetSoundVolume(0.5f);
        EXPECT_FLOAT_EQ(f.Track()->Volume(), 0.15f);
        EXPECT_TRUE(f.Track()->IsPlaying());
        EXPECT_FLOAT_EQ(f.sounds->Channel("pop")->Volume(), 0.3f);
        EXPECT_FALSE(f.sounds->IsSoundPlaying("pop"));
        EXPECT_FLOAT_EQ(audio.Channel("button1")->Volume(), 0.4f);
    }
}

TEST_F(AudioServiceTest, VibratesFiftyMillisecondsOnlyWhenOnAndOnAPhone) {
    struct Case {
        bool on, mobile;
        size_t vibrations;
    };
    for (const Case& c : {Case{true, true, 1}, Case{false, true, 0}, Case{true, false, 0}}) {
        // The fake keeps its record between cases, so it is emptied to count this one alone.
        f.game.fake.haptics.vibrations.clear();
        f.game.fake.device.mobile = c.mobile;
        audio.SetVibrate(c.on);
        audio.Vibrate();
        EXPECT_EQ(f.game.fake.haptics.vibrations.size(), c.vibrations) << c.on << c.mobile;
        // With no vibration expected there is no first element to read.
        if (c.vibrations) {
            EXPECT_EQ(f.game.fake.haptics.vibrations[0], 50);
        }
    }
    // A second service on the same music player and sound object, with no sounds of its own and
    // null for haptics. The device is still marked as not mobile by the last case.
    AudioService noHaptics(*f.music, {}, *f.game.Runtime().Find("Sound"), nullptr,
                           &f.game.fake.device);
    noHaptics.SetVibrate(true);
    noHaptics.Vibrate();  // a platform without vibration: nothing, and no crash
}

}  // namespace
}  // namespace game
