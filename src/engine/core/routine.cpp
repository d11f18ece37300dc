/*
 * Runs chains of coroutines from a table of records, where one record stands for an outermost
 * routine and everything it awaits, and its leaf is the coroutine to resume next. Start and Resume
 * both go through Step, which runs the leaf until it suspends; the wait it suspends on queues an
 * entry with the record's index and current token. Resume later steps the due entries whose token
 * still matches. Return, exception, Stop and a destroyed owner all end in Kill, which destroys the
 * outermost frame.
 */
#include "engine/core/routine.h"

#include <cmath>
#include <limits>

#include "engine/core/logger.h"
#include "engine/core/object.h"

namespace engine {
namespace {
// Waits are compared with a little slack so that 36 steps of 1/60 s count as 0.6 s.
constexpr double kTimeSlack = 1e-9;
}  // namespace

coro::Transfer Routine::promise_type::FinalAwaiter::await_suspend(
    coro::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    RoutineScheduler::Record& rec = p.scheduler->records_[p.record];
    // An exception reaches this point too, with finished already set by unhandled_exception; the
    // caller is then skipped and control goes back to Step, which kills the chain.
    if (p.continuation && !rec.finished) {
        rec.leaf = p.continuation;
        return coro::TransferTo(p.continuation);
    }
    rec.finished = true;
    return coro::TransferTo(coro::noop_coroutine());
}

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Logger::Exception("routine ended by exception: ", e.what());
    } catch (...) {
        Logger::Exception("routine ended by an unknown exception");
    }
    // The whole chain ends; callers are not resumed.
    if (scheduler)
        scheduler->records_[record].finished = true;
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_)
            handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = {};
    }
    return *this;
}

// An awaited routine is held by the frame that awaits it, so destroying that frame runs this
// destructor and takes the inner frame along. After Release the handle is empty and nothing is
// destroyed.
Routine::~Routine() {
    if (handle_)
        handle_.destroy();
}

// The inner routine joins the caller's record instead of getting one of its own. Its promise must
// be filled in before it runs, because its own waits find the scheduler and record there.
coro::Transfer Routine::await_suspend(Handle caller) noexcept {
    promise_type& mine = handle_.promise();
    promise_type& theirs = caller.promise();
    mine.scheduler = theirs.scheduler;
    mine.record = theirs.record;
    mine.continuation = caller;
    mine.scheduler->records_[mine.record].leaf = handle_;
    return coro::TransferTo(handle_);
}

void Seconds::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.scheduler->WaitTime(p.record, h, seconds, false);
}

void SecondsRealtime::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.scheduler->WaitTime(p.record, h, seconds, true);
}

void Frames::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.scheduler->WaitFrames(p.record, h, frames);
}

void WaitUntil::await_suspend(Routine::Handle h) {
    auto& p = h.promise();
    p.scheduler->WaitUntilTrue(p.record, h, std::move(predicate));
}

RoutineScheduler::~RoutineScheduler() {
    StopAll();
}

// Runs the first step before returning, so the id may already belong to a finished routine. An
// empty routine gives the default id.
RoutineId RoutineScheduler::Start(GameObject* owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h)
        return {};
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(records_.size());
        records_.emplace_back();
    }
    Record& rec = records_[index];
    rec.owner = owner;
    rec.top = h;
    rec.leaf = h;
    rec.live = true;
    rec.finished = false;
    rec.until = nullptr;
    // Tells apart the users of a reused slot: an id {3, 1} no longer matches once slot 3 is taken
    // again with generation 2. Counting from 1 also keeps the default id {0, 0} from matching the
    // first routine.
    rec.generation++;
    h.promise().scheduler = this;
    h.promise().record = index;
    running_++;
    const RoutineId id{index, rec.generation};
    Step(index);
    return id;
}

void RoutineScheduler::Step(uint32_t index) {
    Record& rec = records_[index];
    rec.waitToken++;  // any entry still queued for this record is now stale
    coro::coroutine_handle<> leaf = rec.leaf;
    // A resumed routine may start another one, which nests a second Step inside this one, so the
    // outer index has to come back afterwards.
    const uint32_t previous = current_;
    current_ = index;
    leaf.resume();
    current_ = previous;
    // The deque keeps references stable, so rec is still this record.
    if (rec.finished || rec.stopRequested)
        Kill(index);
}

void RoutineScheduler::Kill(uint32_t index) {
    Record& rec = records_[index];
    if (!rec.live)
        return;
    if (index == current_) {
        // A routine cannot destroy its own frame while it runs; it ends when it next suspends.
        rec.stopRequested = true;
        return;
    }
    rec.live = false;
    rec.stopRequested = false;
    // Entries of this record stay in the wait queues and are dropped when they come due. The token
    // is not reset when the slot is reused, so they cannot wake its next user.
    rec.waitToken++;
    rec.until = nullptr;
    // Held in a local because the record is cleared before the frame goes: destructors run by
    // destroy() may call the scheduler and must find this record dead.
    Routine::Handle top = rec.top;
    rec.top = {};
    rec.leaf = {};
    rec.owner = nullptr;
    running_--;
    free_.push_back(index);
    // Destroying the outermost frame destroys every routine it awaits.
    top.destroy();
}

void RoutineScheduler::Stop(RoutineId id) {
    if (IsRunning(id))
        Kill(id.index);
}

bool RoutineScheduler::IsRunning(RoutineId id) const {
    return id.index < records_.size() && records_[id.index].live &&
           records_[id.index].generation == id.generation;
}

void RoutineScheduler::StopAllOwnedBy(const GameObject* owner) {
    for (uint32_t i = 0; i < records_.size(); ++i) {
        if (records_[i].live && records_[i].owner == owner)
            Kill(i);
    }
}

void RoutineScheduler::StopAll() {
    for (uint32_t i = 0; i < records_.size(); ++i) {
        if (records_[i].live)
            Kill(i);
    }
}

void RoutineScheduler::StopRoutinesOfDestroyedOwners() {
    for (uint32_t i = 0; i < records_.size(); ++i) {
        Record& rec = records_[i];
        if (rec.live && rec.owner && rec.owner->IsDestroying())
            Kill(i);
    }
}

// Counts from the time last given to Resume, not from a running clock: with gameTime_ at 2.0, a
// wait of 0.5 is due at 2.5.
void RoutineScheduler::WaitTime(uint32_t index, coro::coroutine_handle<> leaf, double seconds,
                                bool realtime) {
    Record& rec = records_[index];
    rec.leaf = leaf;
    // Step() bumps the token right before resuming, so the entry we add now carries the token
    // the record will hold until its next resumption.
    const uint32_t token = rec.waitToken;
    if (realtime) {
        realTimed_.push({unscaledTime_ + seconds, sequence_++, index, token});
    } else {
        gameTimed_.push({gameTime_ + seconds, sequence_++, index, token});
    }
}

void RoutineScheduler::WaitFrames(uint32_t index, coro::coroutine_handle<> leaf, int64_t frames) {
    Record& rec = records_[index];
    rec.leaf = leaf;
    frameWaits_.push_back({frame_ + frames, index, rec.waitToken});
}

void RoutineScheduler::WaitUntilTrue(uint32_t index, coro::coroutine_handle<> leaf,
                                     std::function<bool()> predicate) {
    Record& rec = records_[index];
    rec.leaf = leaf;
    rec.until = std::move(predicate);
    // await_ready has just found the predicate false, so the next check is due one frame later.
    frameWaits_.push_back({frame_ + 1, index, rec.waitToken});
}

void RoutineScheduler::Resume(double gameTime, double unscaledTime, int64_t frame) {
    gameTime_ = gameTime;
    unscaledTime_ = unscaledTime;
    frame_ = frame;

    auto runTimed = [&](auto& queue, double now) {
        // Due entries are taken out before any is stepped. A routine that waits zero seconds again
        // therefore lands in the queue for a later Resume instead of keeping this loop going.
        dueScratch_.clear();
        while (!queue.empty() && queue.top().due <= now + kTimeSlack) {
            dueScratch_.push_back(queue.top());
            queue.pop();
        }
        for (const TimedEntry& e : dueScratch_) {
            Record& rec = records_[e.record];
            // An earlier step in this batch may have stopped this routine, which changes its
            // token.
            if (rec.live && rec.waitToken == e.token)
                Step(e.record);
        }
    };
    runTimed(gameTimed_, gameTime);
    runTimed(realTimed_, unscaledTime);

    if (frameWaits_.empty())
        return;
    frameScratch_.clear();
    frameScratch_.swap(frameWaits_);
    // Entries not yet due keep their place ahead of any wait added while we resume.
    size_t due = 0;
    // Packs the due entries at the front in their old order. In frame 10, entries due at 10, 12
    // and 10 leave the first and third in slots 0 and 1, and the second goes back to frameWaits_.
    for (const FrameEntry& e : frameScratch_) {
        if (e.dueFrame <= frame) {
            frameScratch_[due++] = e;
        } else {
            frameWaits_.push_back(e);
        }
    }
    for (size_t i = 0; i < due; ++i) {
        const FrameEntry e = frameScratch_[i];
        Record& rec = records_[e.record];
        if (!rec.live || rec.waitToken != e.token)
            continue;
        if (rec.until && !rec.until()) {
            // The routine was not resumed, so its token is unchanged and the new entry can carry
            // the same one.
            frameWaits_.push_back({frame + 1, e.record, e.token});
            continue;
        }
        // WaitFrames does not touch this field, so a predicate left here would also hold back the
        // routine's next plain frame wait.
        rec.until = nullptr;
        Step(e.record);
    }
}

// A stopped routine's entry can still be on top of a queue, so the hint may be too early but not
// too late.
double RoutineScheduler::NextDueHint(double gameTime, double unscaledTime, float timeScale) const {
    if (!frameWaits_.empty())
        return -1.0;
    double best = std::numeric_limits<double>::infinity();
    if (!realTimed_.empty())
        best = realTimed_.top().due;
    if (!gameTimed_.empty() && timeScale > 0.0f) {
        // Converts game time to unscaled time: 2 game seconds left at scale 0.5, seen at unscaled
        // 20, give 24. At scale 0 game waits cannot come due and are left out.
        best = std::min(best, unscaledTime + (gameTimed_.top().due - gameTime) / timeScale);
    }
    return best;
}

}  // namespace engine
