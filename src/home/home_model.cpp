/*
 * Works out how many levels the map has and turns a star list into one map entry per level. Both
 * functions are static and touch no member, so the caller carries the count from the first to the
 * second. A manifest that can't be used never stops the map: the caller's fallback comes back
 * instead.
 */
#include "home/home_model.h"

#include <nlohmann/json.hpp>

#include "engine/core/bounded_file.h"
#include "engine/core/logger.h"
#include "levels/manifest.h"

namespace game {

int HomeModel::LevelsInManifest(const std::string& path, int fallback) {
    const engine::FileText file = engine::ReadBoundedFile(path, levels::kMaxManifestBytes);
    // Missing is the one failure that gives the fallback without a log line.
    if (file.problem == engine::FileProblem::Missing)
        return fallback;
    if (!file.Ok()) {
        engine::Logger::Warning("level manifest ", file.Error(), "; the map shows ", fallback);
        return fallback;
    }
    // With exceptions off, broken JSON parses to a discarded value, neither array nor object, so
    // count stays -1 and ends in the "lists no levels" branch.
    const nlohmann::json manifest = nlohmann::json::parse(file.text, nullptr, false);
    int64_t count = -1;
    if (manifest.is_array()) {
        count = int64_t(manifest.size());
    } else if (manifest.is_object()) {
        if (auto it = manifest.find("levels"); it != manifest.end() && it->is_array()) {
            count = int64_t(it->size());
        } else if (auto c = manifest.find("count"); c != manifest.end() && c->is_number_integer()) {
            // An unsigned count above INT64_MAX would turn negative when converted; clamped, it is
            // reported as too many levels, not as none.
            count = c->is_number_unsigned() && c->get<uint64_t>() > uint64_t(INT64_MAX)
                        ? INT64_MAX
                        : c->get<int64_t>();
        }
    }
    if (count <= 0) {
        engine::Logger::Warning("level manifest ", path, " lists no levels; the map shows ",
                                fallback);
        return fallback;
    }
    if (count > kMaxLevels) {
        engine::Logger::Warning("level manifest ", path, ": ", count,
                                " levels, more than the allowed 1 to ", kMaxLevels,
                                "; the map shows ", fallback);
        return fallback;
    }
    return int(count);
}

std::vector<ItemMapInfo> HomeModel::BuildMapEntries(const std::vector<uint8_t>& stars,
                                                    int totalLevels) {
    std::vector<ItemMapInfo> entries;
    entries.reserve(size_t(std::max(0, totalLevels)));
    for (int i = 0; i < totalLevels; ++i) {
        ItemMapInfo info;
        info.idMap = i;
        // Stars {3, 2} with five levels give 3, 2, 0, -1, -1: 0 is the open level, -1 a locked
        // one.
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
