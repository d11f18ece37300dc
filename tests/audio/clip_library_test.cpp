/*
 * Checks that clips from the library stay unmade until something needs their samples, and which
 * route then makes them: a direct read of the length, the worker, the frames of the main thread or
 * an output that must time playback. Each test takes clips by name first and looks at Ready()
 * before touching length or samples, because such a read would itself make the clip and hide what
 * the test is after. The music serves as the control: it is the clip these routes must leave
 * unmade.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "audio/clip_library.h"
#include "audio/synth_clips.h"
#include "engine/audio/audio.h"
#include "engine/backend/null/test_driver.h"
#include "engine/fake_wait_backend.h"

namespace game {
namespace {

// Clips are handed out unmade and made once, where their samples are first needed.
TEST(ClipLibraryTest, ClipsAreMadeWhereTheirSamplesAreFirstNeeded) {
    engine::TestDriver driver;
    ClipLibrary library(driver.GetRuntime());
    const auto music = library.MusicTracks().front().AudioClip;
    ASSERT_TRUE(music);
    EXPECT_FALSE(music->Ready()) << "building a scene makes no sound";
    EXPECT_EQ(library.Get("music"), music) << "one clip per name";
    EXPECT_EQ(library.Get("thunder"), nullptr);

    const auto pop = library.Get("pop");
    EXPECT_GT(pop->Seconds(), 0.05) << "its length makes it";
    EXPECT_TRUE(pop->Ready());
    // Made clips are compared sample by sample with a direct Make, so making one late must not
    // change its sound.
    EXPECT_EQ(pop->samples, SynthClips::Make("pop")->samples) << "the same sound as made directly";
    EXPECT_FALSE(music->Ready());
}

TEST(ClipLibraryTest, TheWorkerMakesTheEffectsButLeavesTheMusic) {
    engine::TestDriver driver;
    ClipLibrary library(driver.GetRuntime());
    const auto music = library.Get("music");
    library.StartMaking(true);
    std::vector<std::shared_ptr<const engine::AudioClip>> effects;
    for (const std::string& name : SynthClips::EffectNames())
        effects.push_back(library.Get(name));
    // Nothing here reads them, so only the worker can make them.
    auto allReady = [&] {
        return std::all_of(effects.begin(), effects.end(),
                           [](const auto& clip) { return clip->Ready(); });
    };
    // Polls for at most 1000 × 10 ms, about 10 seconds, so a stuck worker fails the test instead
    // of hanging it.
    for (int i = 0; i < 1000 && !allReady(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Must come before the comparison below, which reads the samples and could make a clip the
    // worker had missed.
    ASSERT_TRUE(allReady());
    for (const auto& clip : effects)
        EXPECT_EQ(clip->samples, SynthClips::Make(clip->name)->samples) << clip->name;
    EXPECT_FALSE(music->Ready());
}

// Without threads (a browser page) the effects are made on the main thread, one a frame, and the
// loop keeps frames coming until they are all made.
TEST(ClipLibraryTest, WithoutAWorkerTheFramesMakeTheEffectsOneAtATime) {
    engine::TestDriver driver;
    engine::Runtime& rt = driver.GetRuntime();
    // Taken from the runtime as one of its systems, not built beside it as in the other tests,
    // since here the driver's frames and the frame loop must run it.
    ClipLibrary& library = rt.GetSystem<ClipLibrary>();
    const auto music = library.Get("music");
    library.StartMaking(false);
    std::vector<std::shared_ptr<const engine::AudioClip>> effects;
    for (const std::string& name : SynthClips::EffectNames())
        effects.push_back(library.Get(name));
    auto ready = [&] {
        return std::count_if(effects.begin(), effects.end(),
                             [](const auto& clip) { return clip->Ready(); });
    };
    EXPECT_EQ(ready(), 0) << "nothing is made before a frame";
    EXPECT_TRUE(library.IsBusy());
    EXPECT_EQ(rt.SecondsUntilNextDue(), 0) << "frames must come while effects are left";
    // The empty scene gives the loop nothing of its own to stay awake for, so the frames that
    // follow are owed to the library.
    rt.RegisterScene("Still", [](engine::Runtime&) {});
    ASSERT_TRUE(driver.Boot("Still"));
    driver.Frames(1);
    // The exact count also shows that booting made no clip: one already made there would give 2
    // here.
    EXPECT_EQ(ready(), 1) << "one a frame";
    engine::FakeWaitBackend backend;
    engine::RunFrameLoop(rt, backend);
    // The loop sleeps once no work is due. Falling asleep while effects remain unmade would leave
    // them so until something else woke it.
    ASSERT_TRUE(backend.FellAsleep());
    EXPECT_EQ(size_t(ready()), effects.size()) << "the loop slept with effects still to make";
    EXPECT_FALSE(library.IsBusy());
    for (const auto& clip : effects)
        EXPECT_EQ(clip->samples, SynthClips::Make(clip->name)->samples) << clip->name;
    EXPECT_FALSE(music->Ready());
}

TEST(ClipLibraryTest, TheSilentOutputTimesAnEffectButNeverMakesALoop) {
    engine::TestDriver driver;
    ClipLibrary library(driver.GetRuntime());
    engine::SilentAudioOutput silent;
    const int music = silent.OpenChannel(), win = silent.OpenChannel();
    const auto track = library.Get("music");
    const auto effect = library.Get("win");
    // The loop flag decides whether the output needs the clip's length: a looping track has no end
    // to time, while a one-shot must know when it stops, and asking for that makes it.
    silent.Play(music, track, 1.0f, true);
    silent.Play(win, effect, 1.0f, false);
    EXPECT_FALSE(track->Ready());
    EXPECT_TRUE(effect->Ready());
    // Stops 0.01 s short of the end, then moves 0.02 s, landing 0.01 s past it. The bracket pins
    // the end to the clip's real length.
    silent.Advance(effect->Seconds() - 0.01);
    EXPECT_TRUE(silent.IsPlaying(win));
    silent.Advance(0.02);
    EXPECT_FALSE(silent.IsPlaying(win));
    EXPECT_TRUE(silent.IsPlaying(music));
}

}  // namespace
}  // namespace game
