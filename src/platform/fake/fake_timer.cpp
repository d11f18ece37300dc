/*
 * Timers wait in start order, each with a due time on the fake clock. Advance fires by that clock;
 * FireAll ignores it and leaves it unchanged.
 */
#include "platform/fake/fake_timer.h"

#include <algorithm>

namespace platform {

void FakeTimer::After(double seconds, std::function<void()> callback) {
    delays_.push_back(seconds);
    pending_.push_back({now_ + seconds, seconds, std::move(callback)});
}

void FakeTimer::Advance(double seconds) {
    const double end = now_ + seconds;
    for (;;) {
        // Searched afresh each pass, since callbacks may add timers: in Advance(3) from 0, one due
        // at 1 that starts another of 1 second fires both.
        auto next =
            std::min_element(pending_.begin(), pending_.end(),
                             [](const Pending& a, const Pending& b) { return a.due < b.due; });
        if (next == pending_.end() || next->due > end)
            break;
        now_ = std::max(now_, next->due);
        std::function<void()> callback = std::move(next->callback);
        pending_.erase(next);
        if (callback)
            callback();
    }
    now_ = end;
}

int FakeTimer::FireAll() {
    std::vector<Pending> due;
    // Timers started by these callbacks land in the emptied `pending_` and wait for a later call.
    due.swap(pending_);
    std::stable_sort(due.begin(), due.end(),
                     [](const Pending& a, const Pending& b) { return a.due < b.due; });
    for (Pending& p : due) {
        if (p.callback)
            p.callback();
    }
    return int(due.size());
}

}  // namespace platform
