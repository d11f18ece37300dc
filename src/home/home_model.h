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
    // The map lays out one button per level, three stars each.
    static constexpr int kMaxLevels = 10000;

    std::vector<uint8_t> lstSaveStar;
    std::vector<ItemMapInfo> lstMap;
    int totalLevelNormal = kDefaultLevels;

    // The number of levels a manifest lists (an array, or an object with a "levels" array or a
    // "count"); `fallback`, with a warning naming the file, when it is missing, not a regular file
    // within the manifest size limit, unreadable, or lists no levels or more than kMaxLevels.
    static int LevelsInManifest(const std::string& path, int fallback);
    // One entry per map level: won levels with their stars, the next one open, the rest locked.
    static std::vector<ItemMapInfo> BuildMapEntries(const std::vector<uint8_t>& stars,
                                                    int totalLevels);
};

}  // namespace game
