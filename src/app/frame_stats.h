#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/backend/backend.h"

namespace engine {
class Runtime;
}

namespace app {

// A developer's measuring hook (`--frame-stats FILE`), for the benchmarks: passes every call on
// to the real backend and notes the work of each frame (from reading input to the end of
// presenting it), the scene each frame shows, the moment the first picture reached the screen and
// the peak resident memory. The first frame's line is written at once, so a watcher can act on
// it; the rest is written when the run ends.
class FrameStats : public engine::Backend {
public:
    // `presented` counts the frames the inner backend has put on the screen so far.
    FrameStats(engine::Backend& inner, std::function<long()> presented, std::string path);
    ~FrameStats() override;
    FrameStats(const FrameStats&) = delete;
    FrameStats& operator=(const FrameStats&) = delete;

    // False when the file cannot be written.
    bool Ok() const { return file_ != nullptr; }
    void SetRenderer(const std::string& name) { renderer_ = name; }

    double Now() override { return inner_.Now(); }
    bool PumpEvents(engine::Runtime& runtime) override;
    void Present(engine::Runtime& runtime) override;
    void WaitForEvent(double maxSeconds) override { inner_.WaitForEvent(maxSeconds); }
    void Sleep(double seconds) override { inner_.Sleep(seconds); }
    bool WantsFrames() const override { return inner_.WantsFrames(); }
    bool Holding() const override { return inner_.Holding(); }
    bool HasPendingInput() override { return inner_.HasPendingInput(); }

private:
    struct Frame {
        float workMs;
        bool presented;
    };
    struct SceneChange {
        size_t frame;
        std::string name;
    };

    engine::Backend& inner_;
    std::function<long()> presented_;
    std::FILE* file_ = nullptr;
    std::string renderer_;
    int64_t startNs_ = 0;
    bool started_ = false;
    bool firstWritten_ = false;
    std::vector<Frame> frames_;
    std::vector<SceneChange> scenes_;
};

// CLOCK_MONOTONIC in nanoseconds: the clock every process of the machine shares.
int64_t MonotonicNs();

}  // namespace app
