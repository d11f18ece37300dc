/*
 * Resizes the fake screen; a custom safe area is replaced, cutouts stay.
 */
#include "platform/fake/fake_device.h"

namespace platform {

void FakeDevice::SetScreen(float width, float height) {
    screenWidth = width;
    screenHeight = height;
    safeArea = {0, 0, width, height};
}

}  // namespace platform
