#pragma once

#include <cstdint>
#include <string>

#include "engine/core/math.h"
#include "engine/core/system.h"

namespace engine {

class Runtime;

// Measures text in the game's font, so layout (input carets, best fit, wrapping) agrees with
// what the renderer draws. The SDL backend installs a real measurer; without one, a fixed
// estimate is used (headless tests).
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Width and height of one line of UTF-8 text at a font size in layout units.
    virtual Vec2 MeasureLine(const std::string& utf8, float fontSize) const = 0;
};

class TextMetrics : public System {
public:
    explicit TextMetrics(Runtime& runtime);
    // The measurer stays owned by the caller; nullptr restores the estimate.
    void SetMeasurer(const TextMeasurer* measurer);
    // Changes whenever measurements may change, so what was fitted to them is fitted again; no
    // two metrics of the process share a value.
    uint64_t Generation() const { return generation_; }
    Vec2 MeasureLine(const std::string& utf8, float fontSize) const;
    void Update(const FrameClock&) override {}

private:
    Runtime& runtime_;
    const TextMeasurer* measurer_ = nullptr;
    uint64_t generation_;
};

}  // namespace engine
