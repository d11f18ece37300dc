#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "home/items_button.h"

namespace game {

// The home scene's values: the star list read at creation, the map entries and the map size.
class HomeModel : public engine::Component {
public:
    static constexpr int kDefaultLevels = 30;

    std::vector<uint8_t> lstSaveStar;
    std::vector<ItemMapInfo> lstMap;
    int totalLevelNormal = kDefaultLevels;

    // The number of levels a manifest lists (an array, or an object with a "levels" array or a
    // "count"); `fallback` when the file is missing or unreadable.
    static int LevelsInManifest(const std::string& path, int fallback);
    // One entry per map level: won levels with their stars, the next one open, the rest locked.
    static std::vector<ItemMapInfo> BuildMapEntries(const std::vector<uint8_t>& stars,
                                                    int totalLevels);
};

}  // namespace game
