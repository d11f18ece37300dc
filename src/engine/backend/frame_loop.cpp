#include <algorithm>

#include "engine/backend/backend.h"
#include "engine/core/runtime.h"

namespace engine {

void RunFrameLoop(Runtime& runtime, Backend& backend) {
    double last = backend.Now();
    while (!runtime.QuitRequested()) {
        if (!backend.PumpEvents(runtime)) break;
        const double now = backend.Now();
        // A long stall (a debugger, a suspended laptop) must not fast-forward the game.
        const double delta = std::min(now - last, 0.1);
        last = now;
        runtime.Tick(delta);
        backend.Present(runtime);

        const double frame = 1.0 / std::max(1, runtime.Clock().targetFrameRate);
        const double spent = backend.Now() - now;
        if (runtime.IsBusy()) {
            if (spent < frame) backend.WaitForEvent(frame - spent);
        } else {
            // Idle: sleep until input or the next timed routine, at most a second at a time.
            const double until = std::min(runtime.SecondsUntilNextDue(), 1.0);
            backend.WaitForEvent(std::max(until, frame - spent));
        }
    }
}

}  // namespace engine
