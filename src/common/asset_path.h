#pragma once

#include <filesystem>
#include <string>

namespace game {

// The folder the game's assets are read from: $TILETRAY_ASSETS when set, else the installed
// folder ../share/games/tiletray beside the program's own folder when it is there, else the
// source folder the build was made with, else "assets".
std::string AssetDir();
// Where an installed program finds its assets: <prefix>/games/tiletray reads
// <prefix>/share/games/tiletray; empty when that folder holds no game assets.
std::string InstalledAssetDir(const std::filesystem::path& program);
// A file below the asset folder ("config/build.json").
std::string AssetPath(const std::string& relative);

}  // namespace game
