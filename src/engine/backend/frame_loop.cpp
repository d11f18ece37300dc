#include <algorithm>

#include "engine/backend/backend.h"
#include "engine/core/runtime.h"

namespace engine {

FrameLoop::FrameLoop(Runtime& runtime, Backend& backend)
    : runtime_(runtime), backend_(backend), last_(backend.Now()) {
    pauseFrom_ = last_;
}

bool FrameLoop::RunFrame() {
    if (runtime_.QuitRequested() || !backend_.PumpEvents(runtime_))
        return false;
    const double start = backend_.Now();
    const double delta = std::min(start - last_, pause_.seconds + kMaxStall);
    last_ = start;
    runtime_.Tick(std::max(0.0, delta));
    if (runtime_.QuitRequested())
        return false;
    backend_.Present(runtime_);

    const double frame = 1.0 / std::max(1, runtime_.Clock().targetFrameRate);
    const double spent = backend_.Now() - start;
    pauseFrom_ = start + spent;
    // How long game time has nothing due: 0 while a new scene waits for its first frame or
    // anything moves, else until the next routine or timer.
    const double maySleep = runtime_.SecondsUntilNextDue();
    if (backend_.Holding()) {
        // Nothing new is on the screen to pace: the wait for the new scene is its work alone.
        pause_ = {0, false};
    } else if (maySleep <= 0 || backend_.WantsFrames()) {
        // Paced frames: input waits in the queue until the next one.
        pause_ = {std::max(0.0, frame - spent), false};
    } else {
        // Idle: until input arrives or something falls due.
        pause_ = {std::min(std::max(maySleep, frame - spent), kLongestIdleWait), true};
    }
    return true;
}

bool FrameLoop::Poll() {
    if (runtime_.QuitRequested())
        return false;
    if (suspended_)
        return true;
    // Paced frames come as fast as the host calls: it knows the display's rate.
    const bool idle = pause_.untilInput && backend_.Now() - pauseFrom_ < pause_.seconds;
    if (idle && !backend_.HasPendingInput())
        return true;
    // Frames held back show nothing new, so several may share one display frame.
    const double start = backend_.Now();
    bool open = RunFrame();
    for (int more = 1; open && backend_.Holding() && more < kMostHeldPerPoll &&
                       backend_.Now() - start < kHeldSecondsPerPoll;
         ++more)
        open = RunFrame();
    return open;
}

void FrameLoop::Suspend() {
    if (suspended_)
        return;
    suspended_ = true;
    suspendedAt_ = backend_.Now();
}

void FrameLoop::Resume() {
    if (!suspended_)
        return;
    suspended_ = false;
    // As if the time away had not been: the last frame and the pause move on by it.
    const double away = std::max(0.0, backend_.Now() - suspendedAt_);
    last_ += away;
    pauseFrom_ += away;
}

void RunFrameLoop(Runtime& runtime, Backend& backend) {
    FrameLoop loop(runtime, backend);
    while (loop.RunFrame()) {
        const FrameLoop::Pause& pause = loop.NextPause();
        if (pause.untilInput) {
            backend.WaitForEvent(pause.seconds);
        } else {
            backend.Sleep(pause.seconds);
        }
    }
}

}  // namespace engine
