/*
 * Drives SdlAudioOutput through SDL's dummy driver, a driver name SDL does not know, and ALSA with
 * an unusable device, both with the output's own thread and without it. Each test picks the driver
 * through an SDL hint before opening the output, then follows plays from outside through
 * IsPlaying, the clip's Ready and TakeFailure. Clips whose jobs wait for the test, or note the
 * thread they ran on, show when and where samples are made. The mixing arithmetic needs no device
 * and is checked on plain arrays.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "engine/backend/sdl/sdl_audio.h"

namespace engine {
namespace {

// A clip whose samples are made only when the test lets its job finish.
struct HeldClip {
    std::mutex mutex;
    std::condition_variable cv;
    bool release = false;
    std::shared_ptr<AudioClip> clip = std::make_shared<AudioClip>();

    explicit HeldClip(double seconds) {
        // The job holds a plain pointer because the clip owns the job: a shared pointer back to
        // the clip would be a cycle that keeps both alive. It also captures this, so the HeldClip
        // must outlive any run of its job.
        AudioClip* target = clip.get();
        clip->job = std::make_shared<ClipJob>([this, target, seconds] {
            std::unique_lock lock(mutex);
            // The predicate covers a Release that comes before the job starts: the flag is already
            // set and the wait returns at once.
            cv.wait(lock, [this] { return release; });
            // Two samples, left and right, for each frame, all zero and so silent.
            target->samples.assign(size_t(seconds * AudioClip::kSampleRate) * 2, 0);
        });
    }
    void Release() {
        // Setting the flag under the mutex keeps the wake-up from falling between the job's check
        // of the flag and its sleep.
        std::lock_guard lock(mutex);
        release = true;
        cv.notify_all();
    }
};

// The samples are there from the start and no job is set, so a play of this clip has nothing to
// wait for.
std::shared_ptr<AudioClip> Made(double seconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->samples.assign(size_t(seconds * AudioClip::kSampleRate) * 2, 0);
    return clip;
}

// Waits (within a generous limit) for a condition another thread brings about.
template <typename F>
bool Eventually(F f) {
    // At most 400 sleeps of 5 ms, about two seconds. The condition is asked once more on return,
    // even after it held, so it must stay true once it becomes true.
    for (int i = 0; i < 400 && !f(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return f();
}

class SdlAudioTest : public ::testing::Test {
protected:
    void Use(const char* driver) { SDL_SetHint(SDL_HINT_AUDIODRIVER, driver); }
    // A null value clears the hint, so the driver chosen by one test does not carry over into the
    // next.
    void TearDown() override { SDL_SetHint(SDL_HINT_AUDIODRIVER, nullptr); }
};

TEST_F(SdlAudioTest, APlayWaitsForItsClipAndAStopWhileWaitingSticks) {
    Use("dummy");
    // Declared before the output and so destroyed after it, which keeps the mutex alive for a job
    // on the output's thread.
    HeldClip held(5.0);
    SdlAudioOutput out(true);
    const int early = out.OpenChannel();
    out.Open();
    // Asked for while the device may still be opening and the clip is unmade; the play has to
    // survive both waits.
    out.Play(early, held.clip, 0.5f, true);
    EXPECT_TRUE(out.IsPlaying(early)) << "playing from the moment it is asked for";
    ASSERT_TRUE(out.WaitOpen());
    const int stopped = out.OpenChannel();
    out.Play(stopped, held.clip, 1.0f, false);
    out.Stop(stopped);
    EXPECT_FALSE(out.IsPlaying(stopped));
    EXPECT_TRUE(out.IsPlaying(early));
    // Had Play run the job on this thread, the test would hang there, since the Release comes only
    // further down.
    EXPECT_FALSE(held.clip->Ready()) << "made on the output's thread, not here";
    held.Release();
    ASSERT_TRUE(Eventually([&] { return held.clip->Ready(); }));
    EXPECT_TRUE(out.IsPlaying(early)) << "now on the mixer";
    // That something does not happen cannot be polled for, so the output gets a fixed 50 ms in
    // which a stopped play could wrongly start.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(out.IsPlaying(stopped)) << "a stopped play never starts";
    const int later = out.OpenChannel();
    out.Play(later, Made(5.0), 1.0f, false);
    EXPECT_TRUE(out.IsPlaying(later));
    out.Stop(later);
    EXPECT_FALSE(out.IsPlaying(later));
}

TEST_F(SdlAudioTest, WithoutADeviceItTellsWhyOnceAndKeepsTime) {
    Use("no-such-driver");
    SdlAudioOutput out(true);
    out.Open();
    const int loop = out.OpenChannel(), effect = out.OpenChannel();
    EXPECT_FALSE(out.WaitOpen());
    const std::optional<std::string> why = out.TakeFailure();
    ASSERT_TRUE(why);
    EXPECT_FALSE(why->empty());
    // Taking the failure empties it, so a caller that keeps asking reports it a single time.
    EXPECT_EQ(out.TakeFailure(), std::nullopt);
    HeldClip music(60.0);
    out.Play(loop, music.clip, 1.0f, true);
    // No device uses up these samples, so the 0.05 s effect can end only by the output's own
    // timekeeping.
    out.Play(effect, Made(0.05), 1.0f, false);
    EXPECT_TRUE(out.IsPlaying(loop));
    EXPECT_TRUE(Eventually([&] { return !out.IsPlaying(effect); })) << "the effect ends";
    EXPECT_TRUE(out.IsPlaying(loop));
    EXPECT_FALSE(music.clip->Ready()) << "a loop without a device needs no samples";
    music.Release();
}

// What a device that does not open prints to stderr: the library's own lookups stay off the
// terminal, and the reason still comes back, for the game's one warning.
TEST_F(SdlAudioTest, AnAlsaDeviceThatDoesNotOpenPrintsNothing) {
    Use("alsa");
    // A name ALSA cannot know, so the lookup fails whether or not the machine has a sound card.
    setenv("AUDIODEV", "tiletray-no-such-device", 1);
    // A writable array, because mkstemp replaces the X characters in place with the name it chose.
    char path[] = "/tmp/tiletray-stderr.XXXXXX";
    const int capture = mkstemp(path);
    ASSERT_GE(capture, 0);
    // Text already buffered must reach the real stderr before the switch, or it would count as
    // printed by the device.
    std::fflush(stderr);
    // Descriptor 2 itself is swapped, since a C library's output does not pass through C++
    // streams. The saved copy is what restores it below.
    const int saved = dup(2);
    dup2(capture, 2);
    std::optional<std::string> why;
    bool driverFound = true;
    {
        // The inner scope destroys the output while stderr is still captured, so messages from
        // closing count too. The check inside is an EXPECT, because an ASSERT would return with
        // stderr still redirected.
        SdlAudioOutput out(true);
        out.Open();
        EXPECT_FALSE(out.WaitOpen());
        why = out.TakeFailure();
        driverFound = why && why->find("not available") == std::string::npos;
    }
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(capture);
    unsetenv("AUDIODEV");
    std::ifstream in(path);
    const std::string printed((std::istreambuf_iterator<char>(in)), {});
    std::remove(path);
    // The skip returns from the test, so it comes after stderr is restored and the temporary file
    // removed.
    if (!driverFound)
        GTEST_SKIP() << "no ALSA here: " << why.value_or("");
    ASSERT_TRUE(why);
    EXPECT_FALSE(why->empty());
    EXPECT_EQ(printed, "");
}

// A clip whose job notes the thread that made it.
std::shared_ptr<AudioClip> MadeOn(std::thread::id* maker, double seconds) {
    auto clip = std::make_shared<AudioClip>();
    AudioClip* target = clip.get();
    // The thread id is written through a plain pointer, so the caller's variable must live until
    // the job has run.
    clip->job = std::make_shared<ClipJob>([target, maker, seconds] {
        *maker = std::this_thread::get_id();
        target->samples.assign(size_t(seconds * AudioClip::kSampleRate) * 2, 0);
    });
    return clip;
}

// Without threads (a browser page) the device opens within Open and a clip still to be made is
// made within the play that needs it, on the caller's thread.
TEST_F(SdlAudioTest, WithoutThreadsItOpensAndMakesClipsOnTheCallersThread) {
    Use("dummy");
    SdlAudioOutput out(false);
    const int early = out.OpenChannel();
    // A default id stands for no thread, so the comparisons below hold only if the job really ran
    // here.
    std::thread::id earlyMaker, laterMaker;
    const auto earlyClip = MadeOn(&earlyMaker, 5.0);
    out.Play(early, earlyClip, 0.5f, true);
    EXPECT_TRUE(out.IsPlaying(early));
    EXPECT_FALSE(earlyClip->Ready()) << "nothing to play it on yet";
    out.Open();
    EXPECT_EQ(out.TakeFailure(), std::nullopt) << "open when Open returns";
    EXPECT_TRUE(out.WaitOpen());
    EXPECT_TRUE(earlyClip->Ready()) << "the play asked for before was made as the device opened";
    EXPECT_EQ(earlyMaker, std::this_thread::get_id());
    EXPECT_TRUE(out.IsPlaying(early));

    const int later = out.OpenChannel();
    const auto laterClip = MadeOn(&laterMaker, 0.05);
    out.Play(later, laterClip, 1.0f, false);
    EXPECT_TRUE(laterClip->Ready()) << "made within the play";
    EXPECT_EQ(laterMaker, std::this_thread::get_id());
    EXPECT_TRUE(out.IsPlaying(later));
    EXPECT_TRUE(Eventually([&] { return !out.IsPlaying(later); })) << "the device plays it out";
    EXPECT_TRUE(out.IsPlaying(early));
}

TEST_F(SdlAudioTest, WithoutThreadsAndWithoutADeviceItTellsWhyAtOnce) {
    Use("no-such-driver");
    SdlAudioOutput out(false);
    out.Open();
    const std::optional<std::string> why = out.TakeFailure();
    ASSERT_TRUE(why) << "the failure is known when Open returns";
    EXPECT_FALSE(why->empty());
    EXPECT_FALSE(out.WaitOpen());
    const int loop = out.OpenChannel();
    std::thread::id maker;
    const auto music = MadeOn(&maker, 60.0);
    out.Play(loop, music, 1.0f, true);
    EXPECT_TRUE(out.IsPlaying(loop));
    EXPECT_FALSE(music->Ready()) << "a loop without a device needs no samples";
}

// A page in the background holds every sound where it is; back, they play on from there.
TEST_F(SdlAudioTest, APausedDeviceHoldsEverySoundWhereItIs) {
    Use("dummy");
    for (const bool threads : {true, false}) {
        SdlAudioOutput out(threads);
        // Paused before there is a device, so the output must remember the request and apply it on
        // opening.
        out.SetPaused(true);
        out.Open();
        ASSERT_TRUE(out.WaitOpen());
        EXPECT_TRUE(out.Paused()) << "held from the moment it opened; threads " << threads;
        const int effect = out.OpenChannel();
        out.Play(effect, Made(0.05), 1.0f, false);
        // Four times the clip's 50 ms: a device that was not held would have played it out by now.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_TRUE(out.IsPlaying(effect)) << "held, not played out; threads " << threads;
        out.SetPaused(false);
        EXPECT_FALSE(out.Paused());
        EXPECT_TRUE(Eventually([&] { return !out.IsPlaying(effect); })) << threads;
    }
}

TEST(SdlAudioMixTest, ClipsAddAtTheirVolumesSaturateAndLoopAtTheirEnd) {
    // Three stereo frames, left and right apart.
    const std::vector<int16_t> clip = {1000, -1000, 20000, -20000, 30000, 300};
    std::vector<int16_t> out(2 * 7, 0);
    size_t frame = 0;
    EXPECT_TRUE(
        SdlAudioOutput::MixClip(out.data(), 7, clip, SdlAudioOutput::kMaxVolume, true, &frame));
    // The position is passed in and written back: 7 frames are two rounds of 3 and one more.
    EXPECT_EQ(frame, 1u) << "seven frames of a three-frame loop end one frame into it";
    EXPECT_EQ(out, (std::vector<int16_t>{1000, -1000, 20000, -20000, 30000, 300, 1000, -1000, 20000,
                                         -20000, 30000, 300, 1000, -1000}));
    // Half volume on top: the sum holds at the 16-bit limits.
    frame = 0;
    EXPECT_FALSE(
        SdlAudioOutput::MixClip(out.data(), 7, clip, SdlAudioOutput::kMaxVolume / 2, false, &frame))
        << "a clip that does not loop ends";
    // Half of each sample is added to the earlier mix: 1000 + 500 = 1500, while 30000 + 15000 =
    // 45000 is held at 32767. The clip ends after three frames, so the last four keep their old
    // values.
    EXPECT_EQ(out, (std::vector<int16_t>{1500, -1500, 30000, -30000, 32767, 450, 1000, -1000, 20000,
                                         -20000, 30000, 300, 1000, -1000}));
}

}  // namespace
}  // namespace engine
