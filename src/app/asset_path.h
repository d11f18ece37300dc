#pragma once

#include <string>

namespace game {

// The folder the game's assets are read from: $TILETRAY_ASSETS when set, else the folder the
// build was made with, else "assets".
std::string AssetDir();
// A file below the asset folder ("config/build.json").
std::string AssetPath(const std::string& relative);

}  // namespace game
