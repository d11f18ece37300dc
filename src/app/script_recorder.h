#pragma once

#include <fstream>
#include <string>

#include "engine/backend/input_listener.h"

namespace engine {
class Runtime;
}

namespace app {

// Writes what the player does as a script: taps and drags at canvas positions, keys, typed and
// pasted text, and the game time waited between them. Each line is flushed as it is written, so
// a crash keeps the record.
class ScriptRecorder : public engine::InputListener {
public:
    explicit ScriptRecorder(engine::Runtime& runtime) : runtime_(runtime) {}

    // Starts the file with the seed and scene the run began with; false when it cannot be written.
    bool Open(const std::string& path, uint64_t seed, const std::string& scene);

    void OnPointerDown(engine::Vec2 screen) override;
    void OnPointerMove(engine::Vec2 screen) override;
    void OnPointerUp(engine::Vec2 screen) override;
    void OnKey(engine::Key key, bool shift) override;
    void OnText(const std::string& utf8) override;
    void OnPaste(const std::string& utf8) override;

private:
    // World pixels to canvas units, y from the top.
    engine::Vec2 ToCanvas(engine::Vec2 screen) const;
    void Line(const std::string& text, double at);

    engine::Runtime& runtime_;
    std::ofstream out_;
    double lastTime_ = 0;
    double downTime_ = 0;
    engine::Vec2 down_{};
    bool pressed_ = false;
    bool moved_ = false;
};

}  // namespace app
