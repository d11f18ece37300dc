/*
 * Chooses the asset folder by taking the first source that answers: environment, installed folder,
 * build setting, then a relative default. The environment is read on each call, while the
 * installed folder is looked up once and remembered.
 */
#include "common/asset_path.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace game {

std::string InstalledAssetDir(const std::filesystem::path& program) {
    std::error_code error;
    const std::filesystem::path dir = program.parent_path().parent_path() / "share/games/tiletray";
    // The config file marks a real asset folder. Passing error makes a failed check return false
    // instead of throwing.
    return std::filesystem::is_regular_file(dir / "config/build.json", error) ? dir.string()
                                                                              : std::string();
}

std::string AssetDir() {
    // An empty variable counts as unset.
    if (const char* fromEnv = std::getenv("TILETRAY_ASSETS"); fromEnv && *fromEnv)
        return fromEnv;
    // Found from where the program itself is, so an unpacked package works under any root.
    static const std::string installed = [] {
        std::error_code error;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
        return error ? std::string() : InstalledAssetDir(self);
    }();
    if (!installed.empty())
        return installed;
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
