/*
 * Hands each timer to RunLater, dropping an empty callback that would throw when called.
 */
#include "platform/desktop/desktop_timer.h"

#include "platform/desktop/main_thread.h"

namespace platform {

void DesktopTimer::After(double seconds, std::function<void()> callback) {
    if (!callback)
        return;
    RunLater(runtime_, seconds, std::move(callback));
}

}  // namespace platform
