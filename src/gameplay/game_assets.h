#pragma once

#include <string>

#include "common/asset_path.h"
#include "engine/core/runtime.h"
#include "engine/core/system.h"

namespace game {

// Where the game scene reads its level packs and tuning values; tests and the command line
// point it elsewhere. One per runtime.
class GameAssets : public engine::System {
public:
    explicit GameAssets(engine::Runtime&) {}
    void Update(const engine::FrameClock&) override {}

    // Holds tutorial/, adventure/ and rank/, each with its manifest.json.
    std::string levelRoot = AssetPath("levels");
    std::string configPath = AssetPath("config/game.json");
    // When set, every mode plays this level file instead of its pack.
    std::string levelFile;
    // The demo player plays every game scene.
    bool autoplay = false;
};

}  // namespace game
