#pragma once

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
    explicit TextMetrics(Runtime&) {}
    // The measurer stays owned by the caller; nullptr restores the estimate.
    void SetMeasurer(const TextMeasurer* measurer) { measurer_ = measurer; }
    Vec2 MeasureLine(const std::string& utf8, float fontSize) const;
    void Update(const FrameClock&) override {}

private:
    const TextMeasurer* measurer_ = nullptr;
};

}  // namespace engine
