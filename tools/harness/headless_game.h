#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/backend/null/test_driver.h"
#include "platform/desktop/local_ad_network.h"
#include "platform/fake/fake_platform.h"

namespace tools {

// The whole game booted headless: null backend, the fake platform, silent clips. The store the
// game uses may be swapped for the caller's own before Boot; it must outlive this value. With
// `localAds` the desktop's own ad network shows its overlay instead of the scriptable fake.
class HeadlessGame {
public:
    explicit HeadlessGame(uint64_t seed = 1, platform::Preferences* store = nullptr,
                          bool localAds = false);
    // Ends the game as the desktop start-up does: the scenes go first, then the platform.
    ~HeadlessGame();
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    // Loads the entry scene and runs `frames` frames; false when it is not registered.
    bool Boot(int frames = 3);
    engine::Runtime& Runtime() { return driver.GetRuntime(); }
    platform::Preferences& Store() { return *store_; }

    platform::FakePlatform fake;
    engine::TestDriver driver;
    // Made after the runtime and gone before it, as on the desktop; null with the fake ads.
    std::unique_ptr<platform::LocalAdNetwork> localAds;

private:
    platform::Preferences* store_;
};

// Silent clips under every name the game plays, shared by every game of the process, so that a
// boot does not synthesize the real sounds again.
void UseSilentClips(engine::Runtime& runtime);

}  // namespace tools
