#pragma once

#include <functional>

namespace platform {

// Calls back once, on the main thread, after a number of seconds.
class OneShotTimer {
public:
    virtual ~OneShotTimer() = default;
    virtual void After(double seconds, std::function<void()> callback) = 0;
};

}  // namespace platform
