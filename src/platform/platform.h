#pragma once

#include <string>

#include "engine/core/system.h"
#include "platform/ad_sdk.h"
#include "platform/analytics.h"
#include "platform/device.h"
#include "platform/http.h"
#include "platform/preferences.h"
#include "platform/timer.h"

namespace platform {

// Everything the game reaches outside itself through. Start-up fills it with the desktop
// implementations; tests fill it with fakes. The pointers stay owned by whoever made them and
// outlive the game.
struct Platform {
    Preferences* preferences = nullptr;
    Device* device = nullptr;
    Haptics* haptics = nullptr;
    OneShotTimer* timer = nullptr;
    AdSdk* ads = nullptr;
    Analytics* analytics = nullptr;
    Attribution* attribution = nullptr;
    // Null where the game talks to no web server at all.
    Http* http = nullptr;
    // The world leaderboard's address chosen at start (the command line, the page's address);
    // empty when none was.
    std::string server;
    // An address that serves the world leaderboard if its health check says so (the page's own
    // origin); used when nothing else names a server.
    std::string serverCandidate;
    // Whether the game can close itself: a browser page has no way out but its tab.
    bool canQuit = true;
};

// The runtime's link to the platform: start-up (or a test) fills it before the first scene, and
// scene code reads it through GetRuntime().GetSystem<PlatformLink>().
class PlatformLink : public engine::System {
public:
    explicit PlatformLink(engine::Runtime&) {}
    Platform platform;
    void Update(const engine::FrameClock&) override {}
};

}  // namespace platform
