#include "platform/fake/fake_platform.h"

namespace platform {

Platform FakePlatform::AsPlatform() {
    return {&preferences, &device, &haptics, &timer, &ads, &analytics, &attribution};
}

void FakePlatform::Install(engine::Runtime& runtime) {
    runtime.GetSystem<PlatformLink>().platform = AsPlatform();
    runtime.SetScreenSize({device.screenWidth, device.screenHeight});
}

}  // namespace platform
