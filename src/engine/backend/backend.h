#pragma once

namespace engine {

class Runtime;

// What the frame loop needs from a window system. The SDL backend draws and reads input; the
// null backend does neither and lets tests and tools own the clock.
class Backend {
public:
    virtual ~Backend() = default;
    // Monotonic seconds.
    virtual double Now() = 0;
    // Feeds pending input into the runtime; returns false when the window asks to close.
    virtual bool PumpEvents(Runtime& runtime) = 0;
    // Draws the current frame; a backend may skip drawing when nothing changed.
    virtual void Present(Runtime& runtime) = 0;
    // Blocks until input arrives or the time runs out.
    virtual void WaitForEvent(double maxSeconds) = 0;
    // Sleeps without waking for input, to pace frames while something moves.
    virtual void Sleep(double seconds) { WaitForEvent(seconds); }
    // True while the window itself needs frames to keep coming (a pointer is held down).
    virtual bool WantsFrames() const { return false; }
};

// The longest single idle wait the loop asks for when nothing at all is scheduled.
inline constexpr double kLongestIdleWait = 3600.0;

// Runs frames until the runtime or the window asks to quit. While anything moves or a new scene
// waits for its first frame, frames come at the target frame rate; otherwise the loop sleeps
// until input or until the runtime has something due (Runtime::SecondsUntilNextDue).
void RunFrameLoop(Runtime& runtime, Backend& backend);

}  // namespace engine
