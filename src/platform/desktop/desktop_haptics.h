#pragma once

#include "platform/device.h"

namespace platform {

// A desktop has nothing to vibrate.
class DesktopHaptics : public Haptics {
public:
    void Vibrate(int) override {}
};

}  // namespace platform
