#include "platform/web/web_platform.h"

#include "engine/core/runtime.h"

namespace platform {

SqlitePreferences::OpenPolicy WebPlatform::Policy() {
    SqlitePreferences::OpenPolicy policy;
    // Only this page opens its copy of the file; nothing else can hold it, so one try.
    policy.attempts = 1;
    policy.exclusive = true;
    return policy;
}

WebPlatform::WebPlatform(engine::Runtime& runtime, Browser& browser, const std::string& dataDir)
    : store_(dataDir, Policy()),
      mirrored_(store_, browser),
      preferences_(mirrored_, [&browser] { browser.FlushStorage(); }),
      device_(runtime, browser),
      haptics_(browser),
      timer_(runtime),
      ads_(runtime),
      analytics_(runtime, dataDir),
      attribution_(dataDir) {
    // The files get the commits the page's copy had and they had not.
    if (mirrored_.Restored())
        browser.FlushStorage();
}

void WebPlatform::Install(engine::Runtime& runtime) {
    Platform& p = runtime.GetSystem<PlatformLink>().platform;
    p.preferences = &preferences_;
    p.device = &device_;
    p.haptics = &haptics_;
    p.timer = &timer_;
    p.ads = &ads_;
    p.analytics = &analytics_;
    p.attribution = &attribution_;
    p.canQuit = false;
}

}  // namespace platform
