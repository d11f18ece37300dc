#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <queue>
#include <vector>

#include "engine/core/coroutine.h"

namespace engine {

class GameObject;
class RoutineScheduler;

// A timed sequence written as a C++20 coroutine. A routine is owned by an object, starts running
// at once when handed to StartRoutine, and is resumed by the frame loop after each wait. It ends,
// without resuming, when its owner is destroyed or the scene unloads. A routine may co_await
// another routine, which runs inline and resumes the caller when it returns.
//
// Routine functions take their arguments by value: a coroutine outlives the call that made it.
class Routine {
public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        uint32_t record = 0;
        coro::coroutine_handle<> continuation;

        Routine get_return_object() {
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            coro::Transfer await_suspend(coro::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // Awaiting a routine runs it as a step of the awaiting routine.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    coro::Transfer await_suspend(Handle caller) noexcept;
    void await_resume() const noexcept {}

    // Gives up ownership of the coroutine frame to the scheduler.
    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    Handle handle_;
};

// Waits a number of seconds of game time (scaled by the time scale).
struct Seconds {
    double seconds;
    explicit Seconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Waits a number of seconds of unscaled time, for waits that must pass while the game is paused.
struct SecondsRealtime {
    double seconds;
    explicit SecondsRealtime(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Waits a number of frames; Frames(1) resumes on the next frame.
struct Frames {
    int64_t frames;
    explicit Frames(int64_t n) : frames(n) {}
    bool await_ready() const noexcept { return frames <= 0; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct NextFrame : Frames {
    NextFrame() : Frames(1) {}
};

// Waits until the predicate holds; it is checked once a frame.
struct WaitUntil {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const { return predicate(); }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

struct RoutineId {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool operator==(const RoutineId&) const = default;
};

// Runs the routines of one runtime. Resumption order within a frame: routines whose time has
// come, earliest due time first (ties in the order they started waiting), then routines waiting
// for frames or conditions, in the order they started waiting.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // Starts the routine at once; it runs until its first wait.
    RoutineId Start(GameObject* owner, Routine routine);
    void Stop(RoutineId id);
    void StopAllOwnedBy(const GameObject* owner);
    void StopAll();
    // Ends every routine whose owner is being destroyed.
    void StopRoutinesOfDestroyedOwners();
    bool IsRunning(RoutineId id) const;
    size_t RunningCount() const { return running_; }
    // Game time and unscaled time of the frame now being run, and its frame number.
    void Resume(double gameTime, double unscaledTime, int64_t frame);
    // The earliest unscaled moment at which a timed routine may become due, or a negative value
    // when something waits on frames (so the loop must keep ticking). Infinity if nothing waits.
    double NextDueHint(double gameTime, double unscaledTime, float timeScale) const;

private:
    friend struct Routine::promise_type::FinalAwaiter;
    friend struct Seconds;
    friend struct SecondsRealtime;
    friend struct Frames;
    friend struct WaitUntil;
    friend class Routine;

    enum class WaitKind : uint8_t { None, GameTime, RealTime, Frame, Until };
    struct Record {
        GameObject* owner = nullptr;
        Routine::Handle top;
        coro::coroutine_handle<> leaf;
        std::function<bool()> until;
        uint32_t generation = 0;
        uint32_t waitToken = 0;
        bool live = false;
        bool finished = false;
        bool stopRequested = false;
    };
    struct TimedEntry {
        double due;
        uint64_t sequence;
        uint32_t record;
        uint32_t token;
        bool operator>(const TimedEntry& o) const {
            return due != o.due ? due > o.due : sequence > o.sequence;
        }
    };
    struct FrameEntry {
        int64_t dueFrame;
        uint32_t record;
        uint32_t token;
    };

    void WaitTime(uint32_t record, coro::coroutine_handle<> leaf, double seconds, bool realtime);
    void WaitFrames(uint32_t record, coro::coroutine_handle<> leaf, int64_t frames);
    void WaitUntilTrue(uint32_t record, coro::coroutine_handle<> leaf, std::function<bool()> p);
    void Finish(uint32_t record);
    void Kill(uint32_t record);
    void Step(uint32_t record);

    std::deque<Record> records_;
    std::vector<uint32_t> free_;
    std::priority_queue<TimedEntry, std::vector<TimedEntry>, std::greater<>> gameTimed_;
    std::priority_queue<TimedEntry, std::vector<TimedEntry>, std::greater<>> realTimed_;
    std::vector<FrameEntry> frameWaits_;
    std::vector<FrameEntry> frameScratch_;
    std::vector<TimedEntry> dueScratch_;
    uint64_t sequence_ = 0;
    size_t running_ = 0;
    uint32_t current_ = UINT32_MAX;
    double gameTime_ = 0;
    double unscaledTime_ = 0;
    int64_t frame_ = 0;
};

}  // namespace engine
