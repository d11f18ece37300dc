#include "platform/desktop/main_thread.h"

#include "engine/core/routine.h"
#include "engine/core/runtime.h"

namespace platform {
namespace {

engine::Routine Later(double seconds, std::function<void()> action) {
    if (seconds > 0) {
        co_await engine::SecondsRealtime(seconds);
    } else {
        co_await engine::NextFrame();
    }
    action();
}

}  // namespace

void RunLater(engine::Runtime& runtime, double seconds, std::function<void()> action) {
    // No owner: platform callbacks outlive the scene that asked for them.
    runtime.Routines().Start(nullptr, Later(seconds, std::move(action)));
}

}  // namespace platform
