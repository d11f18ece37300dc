/*
 * AsPlatform hands out pointers to this object's own members, so the bundle must stay in place
 * while they are used; Install passes the current screen size once.
 */
#include "platform/fake/fake_platform.h"

namespace platform {

Platform FakePlatform::AsPlatform() {
    Platform p;
    p.preferences = &preferences;
    p.device = &device;
    p.haptics = &haptics;
    p.timer = &timer;
    p.ads = &ads;
    p.analytics = &analytics;
    p.attribution = &attribution;
    p.http = &http;
    return p;
}

void FakePlatform::Install(engine::Runtime& runtime) {
    runtime.GetSystem<PlatformLink>().platform = AsPlatform();
    runtime.SetScreenSize({device.screenWidth, device.screenHeight});
}

}  // namespace platform
