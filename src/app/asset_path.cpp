/*
 * Picks the asset folder on each call, with an empty TILETRAY_ASSETS counting as unset, and
 * prefixes relative names with it.
 */
#include "app/asset_path.h"

#include <cstdlib>

namespace game {

std::string AssetDir() {
    if (const char* fromEnv = std::getenv("TILETRAY_ASSETS"); fromEnv && *fromEnv)
        return fromEnv;
#ifdef TILETRAY_ASSET_DIR
    return TILETRAY_ASSET_DIR;
#else
    return "assets";
#endif
}

std::string AssetPath(const std::string& relative) {
    return AssetDir() + "/" + relative;
}

}  // namespace game
