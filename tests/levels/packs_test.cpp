#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "levels/board.h"
#include "levels/level_asset.h"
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
            const Measurement check = MeasureLevel(PileOf(*r.level), o);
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
    // The adventure's first levels up to its first peak teach the game.
    std::vector<ManifestEntry> easy = tutorial.levels;
    for (const ManifestEntry& e : adventure.levels) {
        if (e.peak)
            break;
        easy.push_back(e);
    }
    EXPECT_GE(easy.size(), tutorial.levels.size() + 5);
    for (const ManifestEntry& e : easy) {
        EXPECT_GE(e.optimalWinRate, 0.99) << e.file;
        EXPECT_GE(e.greedyWinRate, 0.85) << e.file;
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
}

// The casual player's curve over the adventure: it follows the planned target, falls from band
// to band, moves by little from one level to the next (rest levels aside) and each rest is
// easier than the peak before it.
TEST(PacksTest, TheCasualCurveFallsGentlyAndRestsFollowPeaks) {
    const Manifest adventure = Read("adventure");
    ASSERT_GE(adventure.levels.size(), 100u);
    const std::vector<ManifestEntry>& levels = adventure.levels;
    // The widest tolerance the plan gives a level.
    constexpr double kNearTarget = 0.06;
    constexpr double kLargestStep = 0.10;
    const ManifestEntry* previous = nullptr;
    for (size_t i = 0; i < levels.size(); ++i) {
        const ManifestEntry& e = levels[i];
        EXPECT_NEAR(e.greedyWinRate, e.target, kNearTarget) << e.file;
        if (e.rest) {
            ASSERT_GT(i, 0u);
            // Easier than the peak, unless both are still won every time.
            const double peak = levels[i - 1].greedyWinRate;
            if (peak < 1)
                EXPECT_GT(e.greedyWinRate, peak) << e.file;
            else
                EXPECT_EQ(e.greedyWinRate, 1.0) << e.file;
            continue;
        }
        if (previous) {
            EXPECT_LE(std::abs(e.greedyWinRate - previous->greedyWinRate), kLargestStep)
                << previous->file << " to " << e.file;
        }
        previous = &e;
    }
    // Band means of the levels that are not rests: never rising, from easy to about a third.
    std::vector<double> means;
    for (size_t band = 0; band + 10 <= levels.size(); band += 10) {
        double sum = 0;
        int count = 0;
        for (size_t i = band; i < band + 10; ++i) {
            if (!levels[i].rest) {
                sum += levels[i].greedyWinRate;
                ++count;
            }
        }
        ASSERT_GT(count, 0);
        means.push_back(sum / count);
    }
    EXPECT_GE(means.front(), 0.99);
    for (size_t b = 1; b < means.size(); ++b)
        EXPECT_LE(means[b], means[b - 1] + 0.005) << "band " << b;
    EXPECT_GE(means.back(), 0.3);
    EXPECT_LE(means.back(), 0.45);
}

TEST(PacksTest, EveryRankLevelUsesAllKindsAndIsHarderThanMidAdventure) {
    const Manifest rank = Read("rank");
    ASSERT_GE(rank.levels.size(), 10u);
    const Manifest adventure = Read("adventure");
    ASSERT_GE(adventure.levels.size(), 60u);
    double easiest = 1;
    // Adventure levels 45 to 60.
    for (size_t i = 44; i < 60; ++i)
        easiest = std::min(easiest, adventure.levels[i].greedyWinRate);
    for (const ManifestEntry& e : rank.levels) {
        EXPECT_EQ(e.kinds, 15) << e.file;
        EXPECT_GE(e.optimalWinRate, 0.6) << e.file;
        EXPECT_LT(e.greedyWinRate, easiest - 0.05) << e.file;
    }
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
