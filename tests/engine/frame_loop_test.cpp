#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/backend/backend.h"
#include "engine/backend/null/test_driver.h"
#include "engine/core/routine.h"
#include "engine/fake_wait_backend.h"
#include "engine/tween/tween.h"

namespace engine {
namespace {

// Notes its first frame.
class StartFlag : public Component {
public:
    explicit StartFlag(bool* started) : started_(started) {}
    void Start() override { *started_ = true; }

private:
    bool* started_;
};

// Starts a routine on its first frame.
class RunOnStart : public Component {
public:
    explicit RunOnStart(std::function<Routine()> make) : make_(std::move(make)) {}
    void Start() override { StartRoutine(make_()); }

private:
    std::function<Routine()> make_;
};

Routine LoadAfter(Runtime* runtime, double seconds, std::string scene) {
    co_await Seconds(seconds);
    runtime->LoadScene(scene);
}

Routine WaitGameTime(double seconds) {
    co_await Seconds(seconds);
}

Routine WaitRealTime(double seconds) {
    co_await SecondsRealtime(seconds);
}

// Notes the game time after each wait.
Routine NoteTimes(Runtime* runtime, std::vector<double> waits, std::vector<double>* times) {
    for (double wait : waits) {
        co_await Seconds(wait);
        times->push_back(runtime->Clock().time);
    }
}

TEST(FrameLoop, ASceneLoadedByARoutineGetsItsFirstFrameBeforeTheLoopIdles) {
    // As a lost level reloads its scene after a wait: nothing moves and no input comes, yet the
    // new scene must start (and show itself) before the loop sleeps until input.
    TestDriver driver;
    Runtime& rt = driver.GetRuntime();
    bool nextStarted = false;
    rt.RegisterScene("Lost", [&rt](Runtime& r) {
        r.CreateObject("Board")->AddComponent<RunOnStart>(
            [&rt] { return LoadAfter(&rt, 0.65, "Next"); });
    });
    rt.RegisterScene("Next", [&nextStarted](Runtime& r) {
        r.CreateObject("Board")->AddComponent<StartFlag>(&nextStarted);
    });
    ASSERT_TRUE(driver.Boot("Lost"));

    FakeWaitBackend backend;
    RunFrameLoop(rt, backend);  // ends at the first sleep until input

    ASSERT_TRUE(backend.FellAsleep());
    EXPECT_EQ(rt.CurrentSceneName(), "Next");
    EXPECT_TRUE(nextStarted);
    // While the routine waited, the loop slept for it in one go instead of ticking.
    bool sleptForTheRoutine = false;
    for (const auto& w : backend.waits)
        sleptForTheRoutine = sleptForTheRoutine || (w.idle && std::abs(w.seconds - 0.65) < 0.02);
    EXPECT_TRUE(sleptForTheRoutine);
}

// What the runtime tells the loop about its sleep, for each kind of pending change.
TEST(FrameLoop, TheRuntimeSaysHowLongTheLoopMaySleep) {
    constexpr double kForever = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::function<void(TestDriver&)> arrange;
        double expected;
    };
    const Case cases[] = {
        {"nothing scheduled", [](TestDriver&) {}, kForever},
        {"a scene load pending", [](TestDriver& d) { d.GetRuntime().LoadScene("Still"); }, 0},
        {"a scene just built, not yet started",
         [](TestDriver& d) { d.GetRuntime().LoadSceneNow("Still"); }, 0},
        {"a hidden panel shown, its component not yet started",
         [](TestDriver& d) { d.Find("Screen/Hidden")->SetActive(true); }, 0},
        {"a component added to the live scene",
         [](TestDriver& d) { d.Find("Screen")->CreateChild("New")->AddComponent<Component>(); }, 0},
        {"a tween starting",
         [](TestDriver& d) {
             d.GetRuntime().GetSystem<Tweener>().ScaleTo(d.Find("Screen"), {2, 2}, 0.3f);
         },
         0},
        {"a routine due in 2 s of game time at half speed",
         [](TestDriver& d) {
             d.GetRuntime().SetTimeScale(0.5f);
             d.GetRuntime().Routines().Start(nullptr, WaitGameTime(2.0));
         },
         4.0},
        {"a timer due in 3 s of real time while the game is paused",
         [](TestDriver& d) {
             d.GetRuntime().SetTimeScale(0.0f);
             d.GetRuntime().Routines().Start(nullptr, WaitRealTime(3.0));
         },
         3.0},
        {"a game-time routine while the game is paused",
         [](TestDriver& d) {
             d.GetRuntime().SetTimeScale(0.0f);
             d.GetRuntime().Routines().Start(nullptr, WaitGameTime(1.0));
         },
         kForever},
    };
    for (const Case& c : cases) {
        TestDriver driver;
        Runtime& rt = driver.GetRuntime();
        rt.RegisterScene("Still", [](Runtime& r) {
            GameObject* screen = r.CreateObject("Screen");
            screen->AddComponent<Component>();
            GameObject* hidden = screen->CreateChild("Hidden");
            hidden->SetActive(false);
            hidden->AddComponent<Component>();
        });
        ASSERT_TRUE(driver.Boot("Still"));
        driver.Frames(2);
        ASSERT_TRUE(std::isinf(rt.SecondsUntilNextDue())) << c.what << ": not at rest";
        c.arrange(driver);
        const double got = rt.SecondsUntilNextDue();
        if (std::isinf(c.expected)) {
            EXPECT_TRUE(std::isinf(got)) << c.what << ": " << got;
        } else {
            EXPECT_NEAR(got, c.expected, 1e-9) << c.what;
        }
        EXPECT_EQ(rt.IsBusy(), c.expected == 0) << c.what;
        // Once the frame it asked for has run, the scene is at rest again (or waits its time).
        if (c.expected == 0) {
            driver.Advance(0.5);
            EXPECT_FALSE(rt.IsBusy()) << c.what;
        }
    }
}

TEST(FrameLoop, WakesForEachDueRoutineAndSleepsForeverWhenNothingIsLeft) {
    TestDriver driver;
    Runtime& rt = driver.GetRuntime();
    std::vector<double> ranAt;
    rt.RegisterScene("Timers", [&ranAt](Runtime& r) {
        r.CreateObject("Clock")->AddComponent<RunOnStart>([&ranAt, &r] {
            return NoteTimes(&r, {0.5, 2.0}, &ranAt);
        });
    });
    ASSERT_TRUE(driver.Boot("Timers"));
    FakeWaitBackend backend;
    RunFrameLoop(rt, backend);
    ASSERT_TRUE(backend.FellAsleep());
    ASSERT_EQ(ranAt.size(), 2u);
    EXPECT_NEAR(ranAt[0], 0.5, 0.02);
    EXPECT_NEAR(ranAt[1], 2.5, 0.02);
    // A handful of frames, not a frame every 1/60 s for 2.5 s.
    EXPECT_LT(backend.frames, 20);
}

TEST(FrameLoop, FramesTheBackendHoldsBackFollowAtOnceAndThenFramesArePaced) {
    TestDriver driver;
    Runtime& rt = driver.GetRuntime();
    rt.RegisterScene("Moving", [](Runtime& r) {
        r.GetSystem<Tweener>().ScaleTo(r.CreateObject("Box"), {2, 2}, 1.0f);
    });
    ASSERT_TRUE(driver.Boot("Moving"));
    FakeWaitBackend backend;
    backend.heldFrames = 4;
    backend.maxFrames = 8;
    RunFrameLoop(rt, backend);
    ASSERT_GE(backend.waits.size(), 6u);
    for (size_t i = 0; i < backend.waits.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(backend.waits[i].idle);
        // Nothing new was shown after a held frame; the frames after it come at the display's pace.
        EXPECT_NEAR(backend.waits[i].seconds, i < 4 ? 0.0 : 1.0 / 60.0, 1e-9);
    }
}

// A browser's side of the loop: it calls back once per display frame on its own clock, and the
// loop must never wait in it.
class DisplayBackend : public Backend {
public:
    static constexpr double kDisplayFrame = 1.0 / 60.0;
    double now = 0;
    bool input = false;
    int inputsRead = 0;
    int presented = 0;

    double Now() override { return now; }
    bool PumpEvents(Runtime&) override {
        inputsRead += input ? 1 : 0;
        input = false;
        return true;
    }
    void Present(Runtime&) override { presented++; }
    void WaitForEvent(double) override { ADD_FAILURE() << "a polled loop waited for input"; }
    void Sleep(double) override { ADD_FAILURE() << "a polled loop slept"; }
    bool HasPendingInput() override { return input; }

    // One display frame later, the host calls back.
    bool Callback(FrameLoop& loop) {
        now += kDisplayFrame;
        return loop.Poll();
    }
};

void RegisterTimers(Runtime& rt, std::vector<double> waits, std::vector<double>* ranAt) {
    rt.RegisterScene("Timers", [waits, ranAt](Runtime& r) {
        r.CreateObject("Clock")->AddComponent<RunOnStart>(
            [waits, ranAt, &r] { return NoteTimes(&r, waits, ranAt); });
    });
}

TEST(FrameLoop, PolledAtTheDisplayRateItRunsTheFramesTheBlockingLoopRuns) {
    std::vector<double> blockingRanAt;
    {
        TestDriver driver;
        RegisterTimers(driver.GetRuntime(), {0.5, 2.0}, &blockingRanAt);
        ASSERT_TRUE(driver.Boot("Timers"));
        FakeWaitBackend backend;
        RunFrameLoop(driver.GetRuntime(), backend);
    }
    ASSERT_EQ(blockingRanAt.size(), 2u);

    TestDriver driver;
    Runtime& rt = driver.GetRuntime();
    std::vector<double> ranAt;
    RegisterTimers(rt, {0.5, 2.0}, &ranAt);
    ASSERT_TRUE(driver.Boot("Timers"));
    DisplayBackend display;
    FrameLoop loop(rt, display);
    int callbacks = 0;
    for (; callbacks < 240; ++callbacks)
        ASSERT_TRUE(display.Callback(loop));
    ASSERT_EQ(ranAt.size(), 2u);
    for (size_t i = 0; i < ranAt.size(); ++i)
        // Each idle wake comes at the first callback after it is due.
        EXPECT_NEAR(ranAt[i], blockingRanAt[i], 2 * DisplayBackend::kDisplayFrame + 1e-9) << i;
    // Idle callbacks return at once: a handful of frames, not one per callback.
    EXPECT_LT(display.presented, 20);
    EXPECT_TRUE(std::isinf(rt.SecondsUntilNextDue()));

    // Input wakes the idle loop in the very callback that finds it.
    const int before = display.presented;
    display.input = true;
    ASSERT_TRUE(display.Callback(loop));
    EXPECT_EQ(display.inputsRead, 1);
    EXPECT_EQ(display.presented, before + 1);
    ASSERT_TRUE(display.Callback(loop));
    EXPECT_EQ(display.presented, before + 1) << "idle again";

    rt.Quit();
    EXPECT_FALSE(display.Callback(loop));
}

TEST(FrameLoop, PacedFramesComeAtEveryCallback) {
    TestDriver driver;
    Runtime& rt = driver.GetRuntime();
    rt.RegisterScene("Moving", [](Runtime& r) {
        r.GetSystem<Tweener>().ScaleTo(r.CreateObject("Box"), {2, 2}, 1.0f);
    });
    ASSERT_TRUE(driver.Boot("Moving"));
    DisplayBackend display;
    FrameLoop loop(rt, display);
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(display.Callback(loop));
    EXPECT_EQ(display.presented, 30);
    EXPECT_NEAR(rt.Clock().time, 30 * DisplayBackend::kDisplayFrame, 1e-6);
}

TEST(FrameLoop, FramesHeldBackShareACallbackWhileTheyFitInPartOfADisplayFrame) {
    TestDriver driver;
    Runtime& rt = driver.GetRuntime();
    rt.RegisterScene("Moving", [](Runtime& r) {
        r.GetSystem<Tweener>().ScaleTo(r.CreateObject("Box"), {2, 2}, 1.0f);
    });
    ASSERT_TRUE(driver.Boot("Moving"));
    // Held for its first 12 frames, each taking 2 ms.
    struct HeldDisplay : DisplayBackend {
        int frames = 0;
        void Present(Runtime& r) override {
            DisplayBackend::Present(r);
            frames++;
            now += 0.002;
        }
        bool Holding() const override { return frames <= 12; }
    } display;
    FrameLoop loop(rt, display);
    std::vector<int> perCallback;
    for (int i = 0; i < 4; ++i) {
        const int before = display.frames;
        ASSERT_TRUE(display.Callback(loop));
        perCallback.push_back(display.frames - before);
    }
    // 10 ms of held frames at most: five, then five, then the last two and the one shown.
    EXPECT_EQ(perCallback, (std::vector<int>{5, 5, 3, 1}));
}

TEST(FrameLoop, TimeWhileSuspendedDoesNotCount) {
    // A page in the background is not called back; when it comes back, the game goes on where it
    // was instead of jumping ahead by what the idle wait allowed.
    for (const bool suspend : {false, true}) {
        TestDriver driver;
        Runtime& rt = driver.GetRuntime();
        std::vector<double> ranAt;
        RegisterTimers(rt, {5.0}, &ranAt);
        ASSERT_TRUE(driver.Boot("Timers"));
        DisplayBackend display;
        FrameLoop loop(rt, display);
        while (display.now < 2.0)
            ASSERT_TRUE(display.Callback(loop));
        const int presented = display.presented;
        if (suspend) {
            loop.Suspend();
            for (int i = 0; i < 10; ++i)
                ASSERT_TRUE(display.Callback(loop));
        }
        display.now += 60.0;
        if (suspend) {
            EXPECT_EQ(presented, display.presented) << "no frame while suspended";
            loop.Resume();
        }
        ASSERT_TRUE(display.Callback(loop));
        if (!suspend) {
            EXPECT_EQ(ranAt.size(), 1u) << "without a suspension the time away counts";
            continue;
        }
        EXPECT_TRUE(ranAt.empty());
        while (ranAt.empty() && display.now < 80.0)
            ASSERT_TRUE(display.Callback(loop));
        ASSERT_EQ(ranAt.size(), 1u);
        EXPECT_NEAR(ranAt[0], 5.0, 2 * DisplayBackend::kDisplayFrame);
        const double away = 60.0 + 10 * DisplayBackend::kDisplayFrame;
        EXPECT_NEAR(display.now, 5.0 + away, 2 * DisplayBackend::kDisplayFrame)
            << "five seconds of the game's time, not counting the time away";
    }
}

}  // namespace
}  // namespace engine
