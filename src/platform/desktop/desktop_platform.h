#pragma once

#include <memory>
#include <string>

#include "platform/desktop/curl_http.h"
#include "platform/desktop/desktop_device.h"
#include "platform/desktop/desktop_haptics.h"
#include "platform/desktop/desktop_timer.h"
#include "platform/desktop/local_ad_network.h"
#include "platform/desktop/ndjson_analytics.h"
#include "platform/desktop/ndjson_attribution.h"
#include "platform/desktop/sqlite_preferences.h"
#include "platform/platform.h"

namespace platform {

// Every desktop implementation of the platform, built together for one run of the game. It must
// be destroyed before the runtime it was made for.
class DesktopPlatform {
public:
    DesktopPlatform(engine::Runtime& runtime, const std::string& dataDir,
                    const DeviceOptions& device, AdBehaviour ads);

    // Points the runtime's platform link at these implementations.
    void Install(engine::Runtime& runtime);

private:
    SqlitePreferences preferences_;
    DesktopDevice device_;
    DesktopHaptics haptics_;
    DesktopTimer timer_;
    LocalAdNetwork ads_;
    NdjsonAnalytics analytics_;
    NdjsonAttribution attribution_;
    CurlHttp http_;
};

}  // namespace platform
