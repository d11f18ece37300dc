/*
 * Checks when coroutine routines resume, in what order, and what ends them early. A fixture owns a
 * driver, its runtime and a shared log; components made through it append to that log as their
 * routines run. Tests start a routine, step the driver by frames or seconds, then compare the log.
 * Entries from the plain waits carry the frame number, so they show when a routine resumed as well
 * as that it did.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/null/test_driver.h"

namespace engine {
namespace {

// Records the frame on which each step of its routine ran.
class Recorder : public Component {
public:
    // Must be set before a routine starts, because the routine bodies write through it without a
    // null check.
    std::vector<std::string>* log = nullptr;
    std::string name;

    Routine WaitSeconds(double s) {
        co_await Seconds(s);
        log->push_back(name + "@" + std::to_string(GetRuntime().Clock().frameCount));
    }
    Routine WaitFrames(int n) {
        co_await Frames(n);
        log->push_back(name + "@" + std::to_string(GetRuntime().Clock().frameCount));
    }
    Routine Inner() {
        log->push_back("inner-start");
        co_await Seconds(0.1);
        log->push_back("inner-end");
    }
    Routine Outer() {
        log->push_back("outer-start");
        co_await Inner();
        log->push_back("outer-end");
    }
};

struct Fixture {
    TestDriver driver;
    std::vector<std::string> log;

    Recorder* Make(const std::string& name) {
        GameObject* o = driver.GetRuntime().CreateObject(name);
        auto* r = o->AddComponent<Recorder>();
        r->log = &log;
        r->name = name;
        return r;
    }
};

TEST(Routine, SecondsResumeOnFirstFrameAtOrAfterTheirTimeAndFollowTimeScale) {
    struct Case {
        double wait;
        float timeScale;
        int frame;
    };
    // At 60 fps, 0.6 s of game time has passed after 36 frames; at half speed after 72.
    for (const Case& c :
         {Case{0.6, 1.0f, 36}, Case{0.6, 0.5f, 72}, Case{0.61, 1.0f, 37}, Case{0.0, 1.0f, 1}}) {
        // A new fixture for each case restarts the frame count, so the expected frames can be
        // absolute. The last two cases show the rounding: 0.61 s is 36.6 frames and resumes on 37,
        // while a zero wait still suspends and resumes on frame 1.
        Fixture f;
        f.driver.GetRuntime().SetTimeScale(c.timeScale);
        Recorder* r = f.Make("r");
        r->StartRoutine(r->WaitSeconds(c.wait));
        f.driver.Frames(200);
        ASSERT_EQ(f.log.size(), 1u);
        EXPECT_EQ(f.log[0], "r@" + std::to_string(c.frame)) << "wait " << c.wait;
    }
}

TEST(Routine, TimeScaleZeroHoldsGameTimeWaits) {
    Fixture f;
    f.driver.GetRuntime().SetTimeScale(0);
    Recorder* r = f.Make("r");
    r->StartRoutine(r->WaitSeconds(0.1));
    f.driver.Frames(100);
    EXPECT_TRUE(f.log.empty());
    f.driver.GetRuntime().SetTimeScale(1);
    // Seven frames are about 0.117 s, just past the 0.1 s wait. The 100 frames at scale zero added
    // nothing to it.
    f.driver.Frames(7);
    EXPECT_EQ(f.log.size(), 1u);
}

TEST(Routine, ResumesInTheOrderTheyBecameDue) {
    Fixture f;
    Recorder* late = f.Make("late");
    Recorder* early = f.Make("early");
    Recorder* frames = f.Make("frames");
    Recorder* tie = f.Make("tie");
    // Start order differs from the expected order on purpose. At 60 fps 0.05 s is 3 frames and
    // 0.04 s is 2.4, which rounds up to 3.
    late->StartRoutine(late->WaitSeconds(0.05));
    frames->StartRoutine(frames->WaitFrames(3));
    early->StartRoutine(early->WaitSeconds(0.04));
    tie->StartRoutine(tie->WaitSeconds(0.05));
    f.driver.Frames(3);
    // All four come due on frame 3: timed ones by due time (ties in start order), then frames.
    EXPECT_EQ(f.log, (std::vector<std::string>{"early@3", "late@3", "tie@3", "frames@3"}));
}

TEST(Routine, AwaitedRoutineRunsInlineAndResumesItsCaller) {
    Fixture f;
    Recorder* r = f.Make("r");
    r->StartRoutine(r->Outer());
    // No frame has run yet: starting a routine runs it at once up to its first real suspension,
    // here inside the awaited one.
    EXPECT_EQ(f.log, (std::vector<std::string>{"outer-start", "inner-start"}));
    f.driver.Advance(0.1);
    EXPECT_EQ(f.log,
              (std::vector<std::string>{"outer-start", "inner-start", "inner-end", "outer-end"}));
    EXPECT_EQ(f.driver.GetRuntime().Routines().RunningCount(), 0u);
}

TEST(Routine, EndsWithoutResumingWhenOwnerIsDestroyedOrSceneUnloads) {
    Fixture f;
    Runtime& rt = f.driver.GetRuntime();
    rt.RegisterScene("Empty", [](Runtime&) {});
    Recorder* a = f.Make("a");
    Recorder* b = f.Make("b");
    a->StartRoutine(a->Outer());
    b->StartRoutine(b->WaitSeconds(1));
    // The routine of this object is suspended inside a nested one, so both levels have to end with
    // the owner. The one left in the count belongs to the other object.
    a->Object().Destroy();
    f.driver.Frames(1);
    EXPECT_EQ(rt.Routines().RunningCount(), 1u);
    rt.LoadScene("Empty");
    f.driver.Frames(1);
    EXPECT_EQ(rt.Routines().RunningCount(), 0u);
    // Two seconds exceed both pending waits (0.1 s and 1 s), so a routine that had survived would
    // have added to the log.
    f.driver.Advance(2);
    EXPECT_EQ(f.log, (std::vector<std::string>{"outer-start", "inner-start"}));
}

TEST(Routine, StoppedRoutineNeverResumes) {
    Fixture f;
    Recorder* r = f.Make("r");
    RoutineId id = r->StartRoutine(r->WaitSeconds(0.1));
    EXPECT_TRUE(f.driver.GetRuntime().Routines().IsRunning(id));
    r->StopRoutine(id);
    f.driver.Advance(1);
    EXPECT_TRUE(f.log.empty());
    EXPECT_FALSE(f.driver.GetRuntime().Routines().IsRunning(id));
}

}  // namespace
}  // namespace engine
