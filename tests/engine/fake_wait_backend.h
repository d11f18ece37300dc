#pragma once

#include <functional>
#include <vector>

#include "engine/backend/backend.h"

namespace engine {

// A backend on a fake clock: every sleep and wait moves the clock by what the loop asked for and
// is recorded, so the loop's choices can be read without real time passing. The run ends at the
// first wait for as long as the loop ever waits (it would sleep until input), after `maxFrames`
// frames, or when a frame's `onFrame` sets `stop`.
class FakeWaitBackend : public Backend {
public:
    struct Wait {
        bool idle;  // an event wait, as opposed to a paced sleep
        double seconds;
    };
    std::vector<Wait> waits;
    std::function<void()> onFrame;
    int maxFrames = 2000;
    int frames = 0;
    bool stop = false;
    // The first frames held back, as a backend does while a new scene waits for its pictures.
    int heldFrames = 0;

    double Now() override { return now_; }
    bool PumpEvents(Runtime&) override { return !asleep_ && !stop && frames < maxFrames; }
    void Present(Runtime&) override {
        frames++;
        if (onFrame)
            onFrame();
    }
    void WaitForEvent(double seconds) override {
        waits.push_back({true, seconds});
        if (seconds >= kLongestIdleWait)
            asleep_ = true;
        else
            now_ += seconds;
    }
    void Sleep(double seconds) override {
        waits.push_back({false, seconds});
        now_ += seconds;
    }
    bool Holding() const override { return frames <= heldFrames; }
    bool FellAsleep() const { return asleep_; }

private:
    double now_ = 0;
    bool asleep_ = false;
};

}  // namespace engine
