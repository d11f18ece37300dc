#pragma once

#include <memory>

#include "audio/clip_library.h"
#include "common/game_services.h"
#include "engine/backend/null/test_driver.h"
#include "platform/fake/fake_platform.h"

namespace game {

// Tiny silent clips under every name the game plays, so a test that boots the game does not
// wait for the real sounds to be made.
std::shared_ptr<ClipCache> QuickTestClips();

// A game on the fake platform with its scenes registered; Boot() starts it at a scene. The fakes
// outlive the runtime.
struct GameBoot {
    platform::FakePlatform fake;
    engine::TestDriver driver;

    GameBoot();
    engine::Runtime& Runtime() { return driver.GetRuntime(); }
    // Boots the scene and runs `frames` frames.
    bool Boot(std::string_view scene = "Scenes/Entry", int frames = 1);
    GameServices* Services() { return GameServices::Find(Runtime()); }
    template <typename T>
    T* Get() {
        GameServices* services = Services();
        return services ? services->GetService<T>() : nullptr;
    }
};

}  // namespace game
