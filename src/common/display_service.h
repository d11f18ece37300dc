#pragma once

#include "engine/core/runtime.h"
#include "platform/device.h"

namespace game {

// Fixes the frame rate and tells the screens how far to stay below the top edge.
class DisplayService {
public:
    // Sets the runtime's target frame rate to 60.
    DisplayService(engine::Runtime& runtime, platform::Device& device);

    // The platform's safe area whose y is, when the area reaches the bottom of the screen, the
    // distance from the top of the screen down to the lower of the area's top edge and the lowest
    // cut-out's bottom edge; otherwise the platform's bottom inset unchanged.
    platform::PixelRect SafeArea() const;

    static platform::PixelRect AdjustSafeArea(platform::PixelRect safeArea, float screenHeight,
                                              const std::vector<platform::PixelRect>& cutouts);

private:
    platform::Device& device_;
};

}  // namespace game
