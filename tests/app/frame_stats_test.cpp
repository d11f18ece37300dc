/*
 * Tests a backend that wraps another one and writes frame measurements to a text file of "key
 * value" lines. The wrapper forwards each call to the inner backend and asks a callback how many
 * frames have been shown so far, which tells it whether a frame was presented or skipped. The
 * first test steps frames by hand, the second lets the real frame loop run with and without the
 * wrapper, and the last gives it a path it cannot open.
 */
#include "app/frame_stats.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/fake_wait_backend.h"
#include "engine/tween/tween.h"
#include "platform/temp_dir.h"

namespace app {
namespace {

// Puts a frame on the screen only when told to, as a backend skips a frame that did not change.
class SkippingBackend : public engine::FakeWaitBackend {
public:
    bool draw = false;
    long presented = 0;
    void Present(engine::Runtime& runtime) override {
        engine::FakeWaitBackend::Present(runtime);
        // The base call still happens for a skipped frame; only this count, which the callback
        // reads, stays still.
        presented += draw ? 1 : 0;
    }
};

std::vector<std::string> Lines(const std::string& text, const std::string& key) {
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // The space is part of the match, so "frame" finds "frame ..." but no longer key that
        // merely begins with it. The text after the space is returned.
        if (line.rfind(key + " ", 0) == 0)
            found.push_back(line.substr(key.size() + 1));
    }
    return found;
}

TEST(FrameStats, TheFirstFrameIsTheFirstOnTheScreenAndIsWrittenAtOnce) {
    tests::TempDir dir;
    engine::Runtime runtime;
    runtime.RegisterScene("Home", [](engine::Runtime&) {});
    runtime.RegisterScene("Game", [](engine::Runtime&) {});
    ASSERT_TRUE(runtime.LoadSceneNow("Home"));
    SkippingBackend inner;
    const std::string path = dir.File("stats.txt");
    int64_t shownAfter = 0;
    {
        // The block ends the life of `stats` before the whole file is read below. `inner` is
        // declared outside it because both the wrapper and the callback refer to it.
        FrameStats stats(
            inner, [&inner] { return inner.presented; }, path);
        ASSERT_TRUE(stats.Ok());
        stats.SetRenderer("software");
        auto frame = [&] {
            stats.PumpEvents(runtime);
            runtime.Tick(1.0 / 60.0);
            stats.Present(runtime);
        };
        frame();  // nothing drawn yet
        EXPECT_TRUE(Lines(dir.Read("stats.txt"), "first_frame_ns").empty());
        inner.draw = true;
        // Taken just before the first drawn frame, so the reported time must lie between this
        // reading and one made afterwards.
        shownAfter = MonotonicNs();
        frame();
        // Read while `stats` is still alive, which shows that the line did not wait for the end of
        // the run.
        const std::string early = dir.Read("stats.txt");
        ASSERT_EQ(Lines(early, "first_frame_ns").size(), 1u) << early;
        EXPECT_GE(std::stoll(Lines(early, "first_frame_ns")[0]), shownAfter);
        EXPECT_LE(std::stoll(Lines(early, "first_frame_ns")[0]), MonotonicNs());
        EXPECT_EQ(Lines(early, "renderer"), std::vector<std::string>{"software"});
        runtime.LoadSceneNow("Game");
        inner.draw = false;
        frame();
        inner.draw = true;
        frame();
    }
    const std::string text = dir.Read("stats.txt");
    EXPECT_EQ(Lines(text, "first_frame_ns").size(), 1u);
    const std::vector<std::string> frames = Lines(text, "frame");
    ASSERT_EQ(frames.size(), 4u) << text;
    // The last character of a frame line is its presented flag, here following `draw` as it was
    // set for the four frames.
    const char presented[] = {'0', '1', '0', '1'};
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].back(), presented[i]) << frames[i];
        EXPECT_GE(std::stod(frames[i]), 0.0);
    }
    // The number is the frame from which the scene counts. "Game" was loaded after frames 0 and 1,
    // hence 2.
    EXPECT_EQ(Lines(text, "scene"), (std::vector<std::string>{"0 Home", "2 Game"}));
    const std::vector<std::string> peak = Lines(text, "peak_rss_kb");
    ASSERT_EQ(peak.size(), 1u);
    EXPECT_GT(std::stol(peak[0]), 0);
}

// The frame loop sleeps and waits the same with the measuring backend in between.
TEST(FrameStats, LeavesTheFrameLoopsPacingAlone) {
    tests::TempDir dir;
    auto run = [&](bool measured) {
        engine::Runtime runtime;
        runtime.RegisterScene("Moving", [](engine::Runtime& r) {
            engine::GameObject* tile = r.CreateObject("Tile");
            // The movement keeps the loop busy for a while, and its end lets the loop fall asleep.
            r.GetSystem<engine::Tweener>().MoveLocal(tile, {100, 0}, 0.25f);
        });
        EXPECT_TRUE(runtime.LoadSceneNow("Moving"));
        engine::FakeWaitBackend inner;
        std::unique_ptr<FrameStats> stats;
        if (measured) {
            stats = std::make_unique<FrameStats>(
                inner, [&inner] { return long(inner.frames); }, dir.File("loop.txt"));
        }
        engine::RunFrameLoop(runtime, stats ? static_cast<engine::Backend&>(*stats) : inner);
        EXPECT_TRUE(inner.FellAsleep());
        std::vector<std::pair<bool, double>> waits;
        // Pairs can be compared with ==, so both runs can be checked wait by wait.
        for (const auto& w : inner.waits)
            waits.emplace_back(w.idle, w.seconds);
        return waits;
    };
    const auto plain = run(false);
    EXPECT_GT(plain.size(), 10u);
    EXPECT_EQ(run(true), plain);
    EXPECT_EQ(Lines(dir.Read("loop.txt"), "frame").size(), plain.size());
}

TEST(FrameStats, AFileThatCannotBeWrittenIsReported) {
    tests::TempDir dir;
    engine::FakeWaitBackend inner;
    FrameStats stats(
        inner, [] { return 0L; }, dir.File("missing/stats.txt"));
    EXPECT_FALSE(stats.Ok());
}

}  // namespace
}  // namespace app
