#include "home/home_model.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/logger.h"

namespace game {

int HomeModel::LevelsInManifest(const std::string& path, int fallback) {
    std::ifstream in(path);
    if (!in)
        return fallback;
    const nlohmann::json manifest = nlohmann::json::parse(in, nullptr, false);
    int count = -1;
    if (manifest.is_array()) {
        count = int(manifest.size());
    } else if (manifest.is_object()) {
        if (auto it = manifest.find("levels"); it != manifest.end() && it->is_array()) {
            count = int(it->size());
        } else if (auto c = manifest.find("count"); c != manifest.end() && c->is_number_integer()) {
            count = c->get<int>();
        }
    }
    if (count <= 0) {
        engine::Logger::Warning("level manifest ", path, " lists no levels; the map shows ",
                                fallback);
        return fallback;
    }
    return count;
}

std::vector<ItemMapInfo> HomeModel::BuildMapEntries(const std::vector<uint8_t>& stars,
                                                    int totalLevels) {
    std::vector<ItemMapInfo> entries;
    entries.reserve(size_t(std::max(0, totalLevels)));
    for (int i = 0; i < totalLevels; ++i) {
        ItemMapInfo info;
        info.idMap = i;
        if (size_t(i) < stars.size()) {
            info.numberStar = stars[size_t(i)];
        } else if (size_t(i) == stars.size()) {
            info.numberStar = 0;
        } else {
            info.numberStar = -1;
        }
        entries.push_back(info);
    }
    return entries;
}

}  // namespace game
