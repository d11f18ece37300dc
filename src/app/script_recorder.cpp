/*
 * Turns input events into script lines in the form ParseScript reads. A press is held in members
 * until its release shows whether it was a tap or a drag; keys and text are written at once. Each
 * event goes through Line, which first writes the game time passed since the last one as a wait.
 */
#include "app/script_recorder.h"

#include <cmath>
#include <cstdio>

#include "app/script.h"
#include "engine/core/runtime.h"
#include "engine/ui/canvas.h"

namespace app {
namespace {

std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// A drag starts once the pointer has moved this far, in canvas units.
constexpr float kDragSlop = 12.0f;

}  // namespace

bool ScriptRecorder::Open(const std::string& path, uint64_t seed, const std::string& scene) {
    out_.open(path, std::ios::trunc);
    if (!out_)
        return false;
    lastTime_ = runtime_.Clock().time;
    out_ << "# recorded by tiletray --record; replay with tiletray --script\n"
         << "seed " << seed << "\nscene " << scene << "\n"
         << std::flush;
    return bool(out_);
}

engine::Vec2 ScriptRecorder::ToCanvas(engine::Vec2 screen) const {
    const engine::Vec2 size = runtime_.ScreenSize();
    // A window 540 wide gives k = 2 for the 1080-wide canvas; a zero width falls back to 1 instead
    // of dividing by zero.
    const float k = size.x > 0 ? engine::Canvas::kReferenceWidth / size.x : 1.0f;
    return {screen.x * k, (size.y - screen.y) * k};
}

void ScriptRecorder::Line(const std::string& text, double at) {
    // Waits are whole frames, as the replay steps them.
    const double frames = std::round((at - lastTime_) * 60.0);
    if (frames > 0) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "wait %.4g\n", frames / 60.0);
        out_ << buf;
        // Moves on by the frames written, not to `at`, so a leftover part of a frame carries into
        // the next wait and rounding does not add up.
        lastTime_ += frames / 60.0;
    }
    out_ << text << "\n" << std::flush;
}

void ScriptRecorder::OnPointerDown(engine::Vec2 screen) {
    pressed_ = true;
    moved_ = false;
    down_ = screen;
    downTime_ = runtime_.Clock().time;
}

void ScriptRecorder::OnPointerMove(engine::Vec2 screen) {
    if (!pressed_)
        return;
    const engine::Vec2 d = ToCanvas(screen) - ToCanvas(down_);
    // Stays set until the next press, so a pointer that goes out and comes back is still a drag.
    if (d.Length() > kDragSlop)
        moved_ = true;
}

void ScriptRecorder::OnPointerUp(engine::Vec2 screen) {
    if (!pressed_)
        return;
    pressed_ = false;
    const engine::Vec2 at = ToCanvas(down_);
    const engine::Vec2 d = ToCanvas(screen) - at;
    if (moved_ || d.Length() > kDragSlop) {
        // Stamped with the press time, since the replay presses as soon as it reaches the line.
        Line("drag-at " + Num(at.x) + " " + Num(at.y) + " " + Num(d.x) + " " + Num(d.y), downTime_);
    } else {
        Line("tap-at " + Num(at.x) + " " + Num(at.y), downTime_);
    }
}

void ScriptRecorder::OnKey(engine::Key key, bool shift) {
    Line("key " + KeyName(key, shift), runtime_.Clock().time);
}

void ScriptRecorder::OnText(const std::string& utf8) {
    Line("type " + utf8, runtime_.Clock().time);
}

void ScriptRecorder::OnPaste(const std::string& utf8) {
    std::string oneLine = utf8;
    // A line break would end the command, so each one becomes a space.
    for (char& c : oneLine) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    Line("paste " + oneLine, runtime_.Clock().time);
}

}  // namespace app
