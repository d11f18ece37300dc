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
    // True when the frame just run was held back (a new scene waits, the last frame still on the
    // screen, until its pictures are ready): nothing was shown, so the next may follow at once.
    virtual bool Holding() const { return false; }
    // True when input is waiting to be read, without reading it; for a driver that may not block
    // in WaitForEvent and looks instead.
    virtual bool HasPendingInput() { return false; }
};

// The longest single idle wait the loop asks for when nothing at all is scheduled.
inline constexpr double kLongestIdleWait = 3600.0;

// The frame loop one frame at a time, for a driver that owns the time between frames: the
// desktop's loop waits in the backend (RunFrameLoop); a browser calls back once per display frame
// and must never be kept waiting (Poll).
class FrameLoop {
public:
    // A stall the loop did not ask for (a debugger, a suspended laptop) must not fast-forward the
    // game by more than this; time it chose to pause counts in full.
    static constexpr double kMaxStall = 0.1;

    // What the loop may do between a frame and the next.
    struct Pause {
        double seconds = 0;
        // An idle wait that input ends early, as opposed to a paced sleep.
        bool untilInput = false;
    };

    FrameLoop(Runtime& runtime, Backend& backend);

    // Runs one frame: input, a tick of the time since the last frame, drawing. False once the
    // runtime or the window has asked to end (that frame is not drawn).
    bool RunFrame();
    // Chosen by the frame just run: none after a frame the backend held back; while anything
    // moves or a new scene waits for its first frame, a sleep until the next paced frame;
    // otherwise an idle wait until input or until the runtime has something due
    // (Runtime::SecondsUntilNextDue).
    const Pause& NextPause() const { return pause_; }
    // For a driver called back at the display's rate: runs a frame when one is due (frames are
    // paced, the idle wait is over, or input waits), and after a held-back frame more while they
    // fit in part of a display frame; else returns at once. False once ended.
    bool Poll();
    static constexpr int kMostHeldPerPoll = 8;
    static constexpr double kHeldSecondsPerPoll = 0.010;
    // From Suspend to Resume no frame runs and the time passes without counting (a page in the
    // background): the game goes on where it was, its waits as long as they were.
    void Suspend();
    void Resume();
    bool Suspended() const { return suspended_; }

private:
    Runtime& runtime_;
    Backend& backend_;
    double last_ = 0;
    // When the pause began: the end of the last frame.
    double pauseFrom_ = 0;
    Pause pause_;
    bool suspended_ = false;
    double suspendedAt_ = 0;
};

// Runs frames until the runtime or the window asks to quit, waiting in the backend for each
// pause the loop chooses.
void RunFrameLoop(Runtime& runtime, Backend& backend);

}  // namespace engine
