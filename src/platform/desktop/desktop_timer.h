#pragma once

#include "platform/timer.h"

namespace engine {
class Runtime;
}

namespace platform {

// One-shot timers on the runtime's frame loop. They count unscaled real seconds, so a paused game
// (time scale 0) does not hold back an ad reload, and they fire on the main thread.
class DesktopTimer : public OneShotTimer {
public:
    explicit DesktopTimer(engine::Runtime& runtime) : runtime_(runtime) {}
    void After(double seconds, std::function<void()> callback) override;

private:
    engine::Runtime& runtime_;
};

}  // namespace platform
