#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "app/script.h"
#include "engine/core/math.h"

namespace engine {
class GameObject;
class Runtime;
}  // namespace engine

namespace app {

// Where a script's frames go: a window that draws each one, or an off-screen run that only draws
// for screenshots.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    // Runs one frame of `seconds` of game time (0 lets components react without time passing).
    virtual void Frame(engine::Runtime& runtime, double seconds) = 0;
    virtual bool Screenshot(engine::Runtime& runtime, const std::string& path,
                            std::string* error) = 0;
    // The whole window, bars included; hosts without bars save the game's area.
    virtual bool WindowScreenshot(engine::Runtime& runtime, const std::string& path,
                                  std::string* error) {
        return Screenshot(runtime, path, error);
    }
};

struct ScriptOutcome {
    // 0 when every line ran, 2 when a line failed (message names it).
    int exitCode = 0;
    std::string message;
    bool quit = false;
};

// Plays script commands against a runtime whose scenes are already registered. Game time moves
// only by `wait` (in 1/60 s frames) and by drags (6 frames each); taps, keys and text take
// zero-length frames, so a run is repeatable.
class ScriptRunner {
public:
    static constexpr double kStep = 1.0 / 60.0;
    static constexpr int kDragFrames = 6;

    ScriptRunner(engine::Runtime& runtime, ScriptHost& host, std::ostream& out)
        : runtime_(runtime), host_(host), out_(out) {}

    ScriptOutcome Run(const std::vector<ScriptCommand>& commands);

    // Canvas units (x from the left, y from the top of the 1080-wide canvas) to world pixels.
    engine::Vec2 CanvasToWorld(float x, float y) const;
    // One line about an object: path, world rect, active flag and its components' state.
    static std::string Describe(const engine::GameObject& object);

private:
    bool Step(const ScriptCommand& c, std::string* error);
    bool Tap(engine::GameObject& object, std::string* error);
    void Drag(engine::Vec2 from, engine::Vec2 by);

    engine::Runtime& runtime_;
    ScriptHost& host_;
    std::ostream& out_;
};

}  // namespace app
