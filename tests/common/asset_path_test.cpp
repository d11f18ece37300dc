#include "common/asset_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace game {
namespace {

namespace fs = std::filesystem;

// An installed program finds its assets from its own place, under whatever root it was
// unpacked to; a program elsewhere (the build) finds none there.
TEST(AssetPathTest, AnInstalledProgramFindsTheAssetsBesideItsPrefix) {
    const fs::path root =
        fs::temp_directory_path() / ("tiletray-assets-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "usr/games");
    fs::create_directories(root / "usr/share/games/tiletray/config");
    EXPECT_EQ(InstalledAssetDir(root / "usr/games/tiletray"), "") << "no assets there yet";
    std::ofstream(root / "usr/share/games/tiletray/config/build.json") << "{}";
    EXPECT_EQ(InstalledAssetDir(root / "usr/games/tiletray"),
              (root / "usr/share/games/tiletray").string());
    EXPECT_EQ(InstalledAssetDir(root / "build/dev/tiletray"), "");
    fs::remove_all(root);
}

}  // namespace
}  // namespace game
