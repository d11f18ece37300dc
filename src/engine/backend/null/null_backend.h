#pragma once

#include "engine/backend/backend.h"

namespace engine {

// No window and no sound. Time passes only when WaitForEvent is called, so a run is repeatable.
class NullBackend : public Backend {
public:
    double Now() override { return now_; }
    bool PumpEvents(Runtime&) override { return true; }
    void Present(Runtime&) override { presented_++; }
    void WaitForEvent(double maxSeconds) override { now_ += maxSeconds > 0 ? maxSeconds : 0; }
    long Presented() const { return presented_; }

private:
    double now_ = 0;
    long presented_ = 0;
};

}  // namespace engine
