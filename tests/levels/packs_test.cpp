#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "gameplay/level_asset.h"
#include "levels/board.h"
#include "levels/manifest.h"
#include "levels/measure.h"

namespace levels {
namespace {

namespace fs = std::filesystem;

const fs::path kLevels = fs::path(TILETRAY_ASSET_DIR) / "levels";

Manifest Read(const std::string& mode) {
    std::string error;
    auto m = ReadManifest((kLevels / mode / "manifest.json").string(), &error);
    EXPECT_TRUE(m.has_value()) << error;
    return m.value_or(Manifest{});
}

TEST(PacksTest, EveryShippedFileIsListedAndLoads) {
    for (const char* mode : {"tutorial", "adventure", "rank"}) {
        const Manifest m = Read(mode);
        EXPECT_EQ(m.mode, mode);
        size_t files = 0;
        for (const auto& f : fs::directory_iterator(kLevels / mode)) {
            files += f.path().filename() != "manifest.json" && f.path().extension() == ".json";
        }
        EXPECT_EQ(files, m.levels.size()) << mode << ": a level file is not in the manifest";
        for (const ManifestEntry& e : m.levels) {
            const game::LevelLoadResult r = game::LoadLevelFile((kLevels / mode / e.file).string());
            for (const std::string& error : r.errors)
                ADD_FAILURE() << error;
            if (r.level) {
                EXPECT_EQ(int(r.level->Nodes.size()), e.cards) << mode << "/" << e.file;
            }
        }
    }
}

TEST(PacksTest, RecordedWinRatesHoldOnTheQuickCheck) {
    for (const char* mode : {"tutorial", "adventure", "rank"}) {
        const Manifest m = Read(mode);
        for (size_t i = 0; i < m.levels.size(); ++i) {
            const ManifestEntry& e = m.levels[i];
            const std::string name = std::string(mode) + "/" + e.file;
            EXPECT_GE(e.optimalWinRate, 0.6) << name;
            const game::LevelLoadResult r = game::LoadLevelFile((kLevels / mode / e.file).string());
            if (!r.level)
                continue;
            MeasureOptions o;
            o.kinds = e.kinds;
            o.deals = m.checkDeals;
            o.capacity = m.capacity;
            o.seed = m.seed;
            o.nodeLimit = m.checkNodeLimit;
            const Measurement check = MeasureLevel(Board::FromLevel(*r.level), o);
            EXPECT_EQ(check.wins, e.checkWins) << name << ": the level or the deal has changed";
            EXPECT_GE(check.wins, m.checkDeals / 2) << name;
        }
    }
}

TEST(PacksTest, TutorialAndFirstAdventureLevelsAreEasyAndTheTutorialTapsFreeCards) {
    const Manifest tutorial = Read("tutorial");
    ASSERT_EQ(tutorial.levels.size(), 4u);
    const Manifest adventure = Read("adventure");
    ASSERT_GE(adventure.levels.size(), 100u);
    std::vector<ManifestEntry> easy = tutorial.levels;
    easy.insert(easy.end(), adventure.levels.begin(), adventure.levels.begin() + 10);
    for (const ManifestEntry& e : easy) {
        EXPECT_GE(e.optimalWinRate, 0.99) << e.file;
        EXPECT_GE(e.greedyWinRate, 0.9) << e.file;
        EXPECT_GE(e.cards, 12);
    }
    for (const ManifestEntry& e : tutorial.levels)
        EXPECT_LE(e.cards, 30);
    EXPECT_GE(tutorial.levels[0].kinds, 3);

    auto freeIds = [&](const std::string& file) {
        std::set<int> ids;
        const auto r = game::LoadLevelFile((kLevels / "tutorial" / file).string());
        if (r.level) {
            for (const auto& n : r.level->Root.Childrens)
                ids.insert(n->Id);
        }
        return ids;
    };
    const std::set<int> first = freeIds(tutorial.levels[0].file);
    for (int id : {5, 8, 11})
        EXPECT_TRUE(first.count(id)) << "card " << id;
    EXPECT_TRUE(freeIds(tutorial.levels[1].file).count(12));

    for (size_t i = 1; i < adventure.levels.size(); ++i) {
        EXPECT_NE(adventure.levels[i].shape, adventure.levels[i - 1].shape) << i;
    }
    for (const ManifestEntry& e : Read("rank").levels)
        EXPECT_EQ(e.kinds, 15) << e.file;
}

TEST(PacksTest, KindCountsInTheTuningFileMatchThePacks) {
    std::ifstream in(fs::path(TILETRAY_ASSET_DIR) / "config" / "game.json");
    const nlohmann::json config = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(config.is_object());
    const auto check = [&](const char* key, const char* mode) {
        const Manifest m = Read(mode);
        std::vector<int> kinds;
        for (const ManifestEntry& e : m.levels)
            kinds.push_back(e.kinds);
        EXPECT_EQ(config.at(key).get<std::vector<int>>(), kinds) << key;
    };
    check("amountImageTutorial", "tutorial");
    check("amountImageNormal", "adventure");
}

}  // namespace
}  // namespace levels
