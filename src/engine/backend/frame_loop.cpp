#include <algorithm>

#include "engine/backend/backend.h"
#include "engine/core/runtime.h"

namespace engine {

void RunFrameLoop(Runtime& runtime, Backend& backend) {
    // A stall the loop did not ask for (a debugger, a suspended laptop) must not fast-forward
    // the game by more than this; time it chose to sleep counts in full.
    constexpr double kMaxStall = 0.1;
    double last = backend.Now();
    double slept = 0;
    while (!runtime.QuitRequested()) {
        if (!backend.PumpEvents(runtime))
            break;
        const double start = backend.Now();
        const double delta = std::min(start - last, slept + kMaxStall);
        last = start;
        runtime.Tick(std::max(0.0, delta));
        if (runtime.QuitRequested())
            break;
        backend.Present(runtime);

        const double frame = 1.0 / std::max(1, runtime.Clock().targetFrameRate);
        const double spent = backend.Now() - start;
        // How long game time has nothing due: 0 while a new scene waits for its first frame or
        // anything moves, else until the next routine or timer.
        const double maySleep = runtime.SecondsUntilNextDue();
        if (maySleep <= 0 || backend.WantsFrames()) {
            // Paced frames: input waits in the queue until the next one.
            slept = std::max(0.0, frame - spent);
            backend.Sleep(slept);
        } else {
            // Idle: sleep until input arrives or something falls due.
            slept = std::min(std::max(maySleep, frame - spent), kLongestIdleWait);
            backend.WaitForEvent(slept);
        }
    }
}

}  // namespace engine
