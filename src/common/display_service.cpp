/*
 * Asks for 60 frames per second at construction and works out the adjusted safe area afresh from
 * the device on each call.
 */
#include "common/display_service.h"

namespace game {

DisplayService::DisplayService(engine::Runtime& runtime, platform::Device& device)
    : device_(device) {
    runtime.SetTargetFrameRate(60);
}

platform::PixelRect DisplayService::SafeArea() const {
    return AdjustSafeArea(device_.SafeArea(), device_.ScreenHeight(), device_.Cutouts());
}

platform::PixelRect DisplayService::AdjustSafeArea(
    platform::PixelRect r, float screenHeight, const std::vector<platform::PixelRect>& cutouts) {
    if (r.y != 0)
        return r;
    float a = r.height;
    for (const platform::PixelRect& c : cutouts) {
        if (a > c.y)
            a = c.y;
    }
    // With a screen 2400 high, an area 2300 high and a cut-out at y 2250, y becomes 150.
    r.y = screenHeight - a;
    return r;
}

}  // namespace game
