#pragma once

#include "engine/core/runtime.h"
#include "platform/fake/fake_ad_sdk.h"
#include "platform/fake/fake_analytics.h"
#include "platform/fake/fake_device.h"
#include "platform/fake/fake_http.h"
#include "platform/fake/fake_preferences.h"
#include "platform/fake/fake_timer.h"
#include "platform/platform.h"

namespace platform {

// Every fake in one bundle, for tests. It must outlive the runtime it is installed into.
struct FakePlatform {
    FakePreferences preferences;
    FakeDevice device;
    FakeHaptics haptics;
    FakeTimer timer;
    FakeAdSdk ads;
    FakeAnalytics analytics;
    FakeAttribution attribution;
    FakeHttp http;

    Platform AsPlatform();
    // Fills the runtime's PlatformLink with these fakes and gives the runtime the fake screen.
    void Install(engine::Runtime& runtime);
};

}  // namespace platform
