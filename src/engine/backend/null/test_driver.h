#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/runtime.h"

namespace engine {

// Drives a runtime headless for tests and scripts: boot a scene with a fixed seed, advance game
// time in fixed 1/60 s steps, find objects, press buttons, read components.
class TestDriver {
public:
    static constexpr double kStep = 1.0 / 60.0;

    explicit TestDriver(uint64_t seed = 1);

    Runtime& GetRuntime() { return runtime_; }
    // Seeds the random source and loads the scene at once; its components start on the next
    // frame. False when the scene is unknown.
    bool Boot(std::string_view scene, uint64_t seed);
    bool Boot(std::string_view scene) { return Boot(scene, seed_); }
    // Runs whole 1/60 s frames covering `seconds` (at least one frame for a positive value).
    void Advance(double seconds);
    void Frames(int count);
    GameObject* Find(std::string_view path) const { return runtime_.Find(path); }
    // Presses the object at `path` as a tap would; false when nothing there takes the press.
    bool Press(std::string_view path);
    template <typename T>
    T* Get(std::string_view path) const {
        GameObject* object = Find(path);
        return object ? object->GetComponent<T>() : nullptr;
    }

private:
    Runtime runtime_;
    uint64_t seed_;
};

}  // namespace engine
