/*
 * Drives the music and effect players through the audio service and checks what reaches their
 * channels: volumes, starts, stops, fades and restarts. A slider value goes into the service,
 * whose change events the players hear, and the result is read back from the channel as slider
 * times the clip's base volume. Time moves only when a test advances the driver, so fades and clip
 * ends fall on predictable frames. The last tests cover players that outlive their use: listeners
 * after a scene change, and a facade with no player wired in.
 */
#include <gtest/gtest.h>

#include "audio/audio_fixture.h"
#include "audio/audio_game.h"

namespace game {
namespace {

class PlayersTest : public ::testing::Test {
protected:
    // With sound on at full volume an effect's channel shows its base volume, such as 1.0 for
    // "win". Music is left alone, so each music test sets its own level.
    void SetUp() override {
        audio.SetSoundOn(true);
        audio.SetSoundVolume(1.0f);
    }
    AudioFixture f;
    // Bound from f, so it must stay declared after it: members are initialised in declaration
    // order.
    AudioService& audio = *f.audio;
};

TEST_F(PlayersTest, RaisingMusicFromZeroStartsItLoopingAndZeroStopsIt) {
    audio.SetMusicVolume(0.3f);
    EXPECT_TRUE(f.music->IsMusicPlaying("music"));
    EXPECT_TRUE(f.Track()->loop);
    // The track's base volume is 0.5, so a slider at 0.3 gives 0.15, and 0.2 further down gives
    // 0.1.
    EXPECT_FLOAT_EQ(f.Track()->Volume(), 0.15f);
    f.game.driver.Advance(3.0);  // longer than the 2 s track: it loops
    EXPECT_TRUE(f.music->IsMusicPlaying("music"));
    audio.SetMusicVolume(0.0f);
    EXPECT_EQ(f.Track()->Volume(), 0.0f);
    EXPECT_FALSE(f.music->IsMusicPlaying("music"));
    audio.SetMusicVolume(0.0f);  // the slider and the store both report it
    EXPECT_FALSE(f.music->IsMusicPlaying("music"));
    audio.SetMusicVolume(0.2f);
    EXPECT_TRUE(f.music->IsMusicPlaying("music"));
    EXPECT_FLOAT_EQ(f.Track()->Volume(), 0.1f);
    EXPECT_FALSE(f.music->IsMusicPlaying("elsewhere"));
}

TEST_F(PlayersTest, MusicSwitchedOffStopsEveryTrackAndOnStartsNone) {
    audio.SetMusicVolume(1.0f);
    // Calls the player's handler directly, so the result is that of the player alone and not of
    // the service's own switch logic.
    f.music->AudioService_OnMusicChanged(false);
    EXPECT_FALSE(f.music->IsMusicPlaying("music"));
    f.music->AudioService_OnMusicChanged(true);
    EXPECT_FALSE(f.music->IsMusicPlaying("music"));
}

TEST_F(PlayersTest, MusicFadeTakesOneHundredFiftyEqualStepsThenRestoresTheVolume) {
    audio.SetMusicVolume(1.0f);
    audio.SetMusicOn(true);
    // At full slider this is 0.5. Each step of the 3 s fade takes off 1/150 of it, so after step
    // 75 the track stands at 0.25.
    const float v = f.Track()->Volume();
    f.music->FadeMusic("music", 3.0f);
    // Stops one step short: the last step, run after the loop, silences the track, stops it and
    // puts the volume back, so it cannot be checked by the same formula.
    for (int step = 1; step < Music::kFadeSteps; ++step) {
        f.game.driver.Frames(1);
        ASSERT_NEAR(f.Track()->Volume(), v - step * v / 150, 1e-4) << "step " << step;
        ASSERT_TRUE(f.Track()->IsPlaying()) << "step " << step;
    }
    f.game.driver.Frames(1);
    EXPECT_FALSE(f.Track()->IsPlaying());
    EXPECT_FLOAT_EQ(f.Track()->Volume(), v);
}

TEST_F(PlayersTest, AShortMusicFadeReachesSilenceEarlyButStillTakesEveryStep) {
    audio.SetMusicVolume(1.0f);
    f.music->StopMusic("music");
    f.music->FadeMusic("music", 1.0f);  // a stopped track is started first
    EXPECT_TRUE(f.Track()->IsPlaying());
    f.game.driver.Frames(60);
    // Silent is not yet stopped. The track plays on at zero volume until the 150 steps have run,
    // here 60 + 90 frames, and its volume returns only then.
    EXPECT_EQ(f.Track()->Volume(), 0.0f);
    EXPECT_TRUE(f.Track()->IsPlaying());
    f.game.driver.Frames(90);
    EXPECT_FALSE(f.Track()->IsPlaying());
    EXPECT_FLOAT_EQ(f.Track()->Volume(), 0.5f);
}

TEST_F(PlayersTest, SoundVolumeRescalesEffectsAndStartsNothing) {
    audio.SetSoundVolume(0.5f);
    // The channel is rescaled even though nothing plays on it: 0.6 base times 0.5 gives 0.3.
    EXPECT_FLOAT_EQ(f.sounds->Channel("pop")->Volume(), 0.3f);
    EXPECT_FALSE(f.sounds->IsSoundPlaying("pop"));
    f.sounds->PlaySound("pop");
    audio.SetSoundOn(false);
    EXPECT_FALSE(f.sounds->IsSoundPlaying("pop"));
    f.sounds->PlaySound("thunder");  // not in the list: silent
    EXPECT_FALSE(f.sounds->IsSoundPlaying("thunder"));
}

TEST_F(PlayersTest, PlayingAnEffectAgainRestartsIt) {
    f.sounds->PlaySound("pop");  // 0.2 s
    f.game.driver.Advance(0.15);
    f.sounds->PlaySound("pop");
    f.game.driver.Advance(0.15);
    // 0.3 s after the first start a 0.2 s clip would have ended, so still playing means the second
    // call began it anew. At 0.25 s after that restart it is over.
    EXPECT_TRUE(f.sounds->IsSoundPlaying("pop"));
    f.game.driver.Advance(0.1);
    EXPECT_FALSE(f.sounds->IsSoundPlaying("pop"));
}

TEST_F(PlayersTest, SoundFadeOfZeroStopsAtOnceAndALongerOneRestoresTheVolume) {
    f.game.driver.Frames(1);
    f.sounds->FadeSound("win", 0.0f);
    EXPECT_FALSE(f.sounds->IsSoundPlaying("win"));
    EXPECT_FLOAT_EQ(f.sounds->Channel("win")->Volume(), 1.0f);

    f.sounds->FadeSound("win", 0.5f);
    EXPECT_TRUE(f.sounds->IsSoundPlaying("win"));
    // Steps of 0.02 s resume on frame boundaries, so the fade lasts a little longer than asked.
    f.game.driver.Advance(0.25);
    // The bounds are wide because the level at a given moment depends on how the steps fall on
    // frames. The second advance brings the total to 0.95 s, leaving ample room beyond the 0.5 s
    // asked for.
    const float midway = f.sounds->Channel("win")->Volume();
    EXPECT_GT(midway, 0.2f);
    EXPECT_LT(midway, 0.9f);
    f.game.driver.Advance(0.7);
    EXPECT_FALSE(f.sounds->IsSoundPlaying("win"));
    EXPECT_FLOAT_EQ(f.sounds->Channel("win")->Volume(), 1.0f);
}

TEST_F(PlayersTest, APlayerOfAnUnloadedSceneNoLongerListens) {
    // Confirms that a listener was there to begin with, otherwise the zero after the scene change
    // would prove nothing.
    EXPECT_EQ(audio.OnSoundVolumeChanged.ListenerCount(), 1u);
    f.game.Runtime().LoadScene("Audio");
    f.game.driver.Frames(1);
    EXPECT_EQ(audio.OnSoundVolumeChanged.ListenerCount(), 0u);
    EXPECT_EQ(audio.OnSoundChanged.ListenerCount(), 0u);
    audio.SetSoundVolume(0.2f);  // reaches nobody dead
}

TEST_F(PlayersTest, AudioGameMapsEachMomentToItsEffect) {
    auto* facade = f.game.Runtime().Find("Scene")->AddComponent<AudioGame>();
    // The facade owns no player and is wired by hand here.
    facade->sounds = f.sounds;
    facade->PlayPop();
    facade->PlayWin();
    EXPECT_TRUE(f.sounds->IsSoundPlaying("pop"));
    EXPECT_TRUE(f.sounds->IsSoundPlaying("win"));
    facade->PlayCombo();  // no "combo" in this scene's list: silent, not an error
    // With no effect player set, a call has nowhere to go and must simply return.
    AudioGame unwired;
    unwired.PlayLose();
}

}  // namespace
}  // namespace game
