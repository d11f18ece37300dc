#pragma once

#include <string>

#include "platform/desktop/desktop_timer.h"
#include "platform/desktop/local_ad_network.h"
#include "platform/desktop/ndjson_analytics.h"
#include "platform/desktop/ndjson_attribution.h"
#include "platform/desktop/sqlite_preferences.h"
#include "platform/platform.h"
#include "platform/web/browser.h"
#include "platform/web/flushed_preferences.h"
#include "platform/web/mirrored_preferences.h"
#include "platform/web/web_device.h"

namespace platform {

// Every web implementation of the platform for one run of the game: the desktop's store, ads,
// analytics and timers on the page's files, flushed to the browser's storage after each commit
// and the store mirrored on the page at once, with the page as the device. It must be destroyed
// before the runtime it was made for.
class WebPlatform {
public:
    // `dataDir` is the folder the browser's storage is mounted at.
    WebPlatform(engine::Runtime& runtime, Browser& browser, const std::string& dataDir);

    void Install(engine::Runtime& runtime);

private:
    static SqlitePreferences::OpenPolicy Policy();

    SqlitePreferences store_;
    MirroredPreferences mirrored_;
    FlushedPreferences preferences_;
    WebDevice device_;
    WebHaptics haptics_;
    DesktopTimer timer_;
    LocalAdNetwork ads_;
    NdjsonAnalytics analytics_;
    NdjsonAttribution attribution_;
};

}  // namespace platform
