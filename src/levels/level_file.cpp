/*
 * Turns a path into a validated level: a size-capped read first, then parsing; a failed read
 * returns only its error.
 */
#include "engine/core/bounded_file.h"
#include "levels/level_asset.h"

namespace game {

LevelLoadResult LoadLevelFile(const std::string& path) {
    const engine::FileText file = engine::ReadBoundedFile(path, kMaxLevelFileBytes);
    if (!file.Ok()) {
        LevelLoadResult result;
        result.errors.push_back(file.Error());
        return result;
    }
    return ParseLevelJson(file.text, path);
}

}  // namespace game
