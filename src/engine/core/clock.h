#pragma once

#include <cstdint>

namespace engine {

// The frame clock. Game time advances by the frame's real duration times the time scale.
struct FrameClock {
    double time = 0.0;               // game time in seconds
    double unscaledTime = 0.0;       // real seconds since the runtime started ticking
    double deltaTime = 0.0;          // game seconds of the current frame
    double unscaledDeltaTime = 0.0;  // real seconds of the current frame
    float timeScale = 1.0f;
    int targetFrameRate = 60;
    int64_t frameCount = 0;

    void Advance(double unscaledDelta) {
        unscaledDeltaTime = unscaledDelta;
        deltaTime = unscaledDelta * timeScale;
        unscaledTime += unscaledDelta;
        time += deltaTime;
        frameCount++;
    }
};

}  // namespace engine
