#pragma once

#include <functional>
#include <vector>

#include "platform/timer.h"

namespace platform {

// A timer on a clock of its own: nothing fires until the test advances it or fires it.
class FakeTimer : public OneShotTimer {
public:
    struct Pending {
        double due;
        double delay;
        std::function<void()> callback;
    };

    void After(double seconds, std::function<void()> callback) override;

    // Moves the clock on and fires every timer that falls due, earliest first (ties in the order
    // they were started). Timers started by a callback fire too if they fall due in the span.
    void Advance(double seconds);
    // Fires every pending timer whatever its delay; returns how many fired.
    int FireAll();
    size_t PendingCount() const { return pending_.size(); }
    // The delay of every timer ever started, in order.
    const std::vector<double>& Delays() const { return delays_; }
    double Now() const { return now_; }

private:
    std::vector<Pending> pending_;
    std::vector<double> delays_;
    double now_ = 0;
};

}  // namespace platform
