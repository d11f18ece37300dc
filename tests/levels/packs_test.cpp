/*
 * Checks the shipped level packs on disk against what their manifests record about them. Read
 * loads a mode's manifest, and its entries then lead to the level files, which are loaded and, in
 * some tests, measured again. Several tests look only at recorded rates, so they judge the packs
 * as far as those numbers hold; the tests that play deals or measure the board again tie the
 * numbers to the files. Nothing is shared between tests but the asset path, so each reads its
 * manifests afresh and can run alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "levels/board.h"
#include "levels/coverage.h"
#include "levels/difficulty.h"
#include "levels/level_asset.h"
#include "levels/manifest.h"
#include "levels/measure.h"

namespace levels {
namespace {

namespace fs = std::filesystem;

// Each mode has its own folder here, holding manifest.json beside the level files it names.
const fs::path kLevels = fs::path(TILETRAY_ASSET_DIR) / "levels";

// A manifest that fails to read marks the test failed but still gives back an empty Manifest, so
// loops over its levels do nothing. Tests that index into levels must therefore assert the size
// first.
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
            // The comparison adds 0 or 1, so the manifest itself and files of other types are not
            // counted.
            files += f.path().filename() != "manifest.json" && f.path().extension() == ".json";
        }
        EXPECT_EQ(files, m.levels.size()) << mode << ": a level file is not in the manifest";
        for (const ManifestEntry& e : m.levels) {
            const game::LevelLoadResult r = game::LoadLevelFile((kLevels / mode / e.file).string());
            for (const std::string& error : r.errors)
                ADD_FAILURE() << error;
            // Errors are reported above without stopping, so the card count is compared only when
            // a level came back.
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
            // The quick check has to repeat the recorded run exactly: same kinds, deal count, tray
            // capacity, seed and node limit. Changing one of them can change the number of wins
            // without the level having changed.
            MeasureOptions o;
            o.kinds = e.kinds;
            o.deals = m.checkDeals;
            o.capacity = m.capacity;
            o.seed = m.seed;
            o.nodeLimit = m.checkNodeLimit;
            const Measurement check = MeasureLevel(PileOf(*r.level), o);
            // An exact count, not a tolerance, because the same inputs should replay the same
            // deals. After an intended change to a level or to dealing, the manifest's checkWins
            // has to be recorded again.
            EXPECT_EQ(check.wins, e.checkWins) << name << ": the level or the deal has changed";
            EXPECT_GE(check.wins, m.checkDeals / 2) << name;
        }
    }
}

TEST(PacksTest, TutorialAndFirstAdventureLevelsAreEasyAndTheTutorialTapsFreeCards) {
    const Manifest tutorial = Read("tutorial");
    // Stops here on a wrong size, since entries 0 and 1 are indexed further down.
    ASSERT_EQ(tutorial.levels.size(), 4u);
    const Manifest adventure = Read("adventure");
    ASSERT_GE(adventure.levels.size(), 100u);
    // The adventure's first levels up to its first peak teach the game.
    std::vector<ManifestEntry> easy = tutorial.levels;
    // Stops at the first peak without including it; the check after the loop wants at least five
    // adventure levels before that peak.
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

    // Collects the ids of the cards directly under the level's root. A file that does not load
    // gives an empty set, which makes the membership checks below fail rather than crash.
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

    // Starts at 1 because each level is compared with the one before it.
    for (size_t i = 1; i < adventure.levels.size(); ++i) {
        EXPECT_NE(adventure.levels[i].shape, adventure.levels[i - 1].shape) << i;
    }
}

// The recorded win rate of the casual player, or -1 when the entry has no difficulty or no rate by
// that name. As -1 lies below every real rate, callers should first make sure that the difficulty
// exists.
double Casual(const ManifestEntry& e) {
    const Rate* r = e.difficulty ? e.difficulty->RateOf("casual") : nullptr;
    return r ? r->rate : -1;
}

// The curve as the manifests record it: layered from the third level, every level fair with
// full information, neighbours close unless one is a rest or a peak, each rest a clear relief
// after the level before it, no outline twice within ten levels, and rank with its own variety.
TEST(PacksTest, TheCurveKeepsItsShape) {
    const Manifest adventure = Read("adventure");
    const Manifest rank = Read("rank");
    // The exact sizes matter beyond the count: the spike and closing checks below index the
    // adventure up to entry 299 directly.
    ASSERT_EQ(adventure.levels.size(), 300u);
    ASSERT_EQ(rank.levels.size(), 30u);
    EXPECT_EQ(Read("tutorial").levels.size(), 4u);
    for (const Manifest* m : {&adventure, &rank}) {
        const std::vector<ManifestEntry>& levels = m->levels;
        // Compares addresses, as the loop walks pointers to the two manifests. Rank gets a lower
        // floor for the strong player and skips the rules on repeated outlines and close
        // neighbours.
        const bool isRank = m == &rank;
        for (size_t i = 0; i < levels.size(); ++i) {
            const ManifestEntry& e = levels[i];
            const std::string name = m->mode + "/" + e.file;
            ASSERT_TRUE(e.difficulty) << name;
            EXPECT_GE(e.difficulty->winnable, 0.999) << name;
            EXPECT_GE(e.difficulty->RateOf("strong")->rate, isRank ? 0.3 : 0.8) << name;
            if (i >= 2) {
                EXPECT_GE(e.layers, 2) << name;
            }
            // Looks back over at most nine levels, so ten in a row all differ: for i = 12, j runs
            // from 3 to 11. The conditional start keeps the unsigned subtraction from wrapping for
            // the first nine levels.
            for (size_t j = i >= 9 ? i - 9 : 0; j < i && !isRank; ++j)
                EXPECT_NE(levels[j].shape, e.shape) << name << " repeats " << levels[j].file;
            if (i == 0)
                continue;
            const ManifestEntry& before = levels[i - 1];
            // With the level before at 0.55 for the casual player, a rest must reach at least
            // 0.65. This holds for rank too.
            if (e.rest) {
                EXPECT_GE(Casual(e), Casual(before) + 0.10) << name;
            }
            // The level before must be ordinary as well, since the step back from a rest or a peak
            // is as large as the step into it.
            if (!isRank && !e.rest && !e.peak && !before.rest && !before.peak) {
                EXPECT_LE(std::abs(Casual(e) - Casual(before)), 0.10) << name;
            }
        }
    }
    // A first spike in levels 20 to 30, and about a third won by level 300.
    double spike = 1;
    // Indexes count from 0, so 19 to 29 are levels 20 to 30. The lowest rate is kept, so one hard
    // level among them is enough.
    for (size_t i = 19; i < 30; ++i)
        spike = std::min(spike, Casual(adventure.levels[i]));
    EXPECT_LE(spike, 0.65);
    double last = 0;
    // Averages the last thirty levels by adding a thirtieth of each; the mean may lie between 0.28
    // and 0.42.
    for (size_t i = 270; i < 300; ++i)
        last += Casual(adventure.levels[i]) / 30;
    EXPECT_NEAR(last, 0.35, 0.07);
    // A set, so that outlines used several times count once.
    std::set<std::string> outlines;
    for (const ManifestEntry& e : rank.levels)
        outlines.insert(e.shape);
    EXPECT_GE(outlines.size(), 12u);
    int drawn = 0;
    std::set<std::string> drawnOutlines;
    for (const ManifestEntry& e : adventure.levels) {
        drawn += e.drawn;
        if (e.drawn)
            drawnOutlines.insert(e.shape);
    }
    EXPECT_GE(drawnOutlines.size(), 40u);
}

// The piles fill the board: measured again from the files as the game places them.
TEST(PacksTest, PilesFillTheBoard) {
    std::vector<double> covered, box;
    for (const char* mode : {"adventure", "rank"}) {
        for (const ManifestEntry& e : Read(mode).levels) {
            const game::LevelLoadResult r = game::LoadLevelFile((kLevels / mode / e.file).string());
            // Fatal, because the level is dereferenced on the next line.
            ASSERT_TRUE(r.level) << mode << "/" << e.file;
            const ScreenUse use = MeasureScreenUse(*r.level);
            EXPECT_NEAR(use.covered, e.covered, 1e-9) << mode << "/" << e.file;
            // Each pile has a floor of its own, while the medians after the loops set a higher bar
            // for both modes taken together. A few sparse piles can pass as long as the typical
            // one is full.
            EXPECT_GE(use.covered, 0.40) << mode << "/" << e.file;
            covered.push_back(use.covered);
            box.push_back(use.box);
        }
    }
    EXPECT_GE(Median(covered), 0.55);
    EXPECT_GE(Median(box), 0.80);
}

// The recorded rates hold on deals that took no part in choosing or measuring the levels. A
// sample of ten levels at 300 deals keeps the suite quick; at 300 deals a rate's own 95 %
// interval is about 1.8 times as wide as at the manifest's 1000, so the check allows the recorded
// interval widened by that much, plus the sample's own half-width.
TEST(PacksTest, RecordedRatesHoldOnFreshDeals) {
    const Manifest adventure = Read("adventure");
    ASSERT_TRUE(adventure.measure);
    constexpr int kDeals = 300;
    // Zero-based indexes, so these are levels 1, 10, 26 and so on up to 300.
    for (size_t i : {0u, 9u, 25u, 29u, 60u, 99u, 150u, 199u, 250u, 299u}) {
        ASSERT_LT(i, adventure.levels.size());
        const ManifestEntry& e = adventure.levels[i];
        const game::LevelLoadResult r =
            game::LoadLevelFile((kLevels / "adventure" / e.file).string());
        ASSERT_TRUE(r.level) << e.file;
        DifficultyOptions o;
        o.kinds = e.kinds;
        o.capacity = adventure.capacity;
        o.deals = kDeals;
        // Moves away from the recorded seed; with the same one the comparison would partly repeat
        // the recorded measurement.
        o.seed = adventure.measure->seed + 1000;
        // Only the casual and strong rates are read from the result, so the other measurements are
        // switched off to save time.
        o.solve = false;
        o.slotDeals = 0;
        const Difficulty fresh = MeasureDifficulty(*r.level, o);
        for (const char* skill : {"casual", "strong"}) {
            const Rate& recorded = *e.difficulty->RateOf(skill);
            const Rate& now = *fresh.RateOf(skill);
            // For a recorded interval of 0.60 to 0.66 and a fresh one of 0.57 to 0.69, the slack
            // is 1.8 * 0.03 + 0.06 = 0.114. The factor is close to the square root of 1000 / 300.
            const double slack =
                1.8 * (recorded.high - recorded.low) / 2 + (now.high - now.low) / 2;
            EXPECT_NEAR(now.rate, recorded.rate, slack) << e.file << " " << skill;
        }
    }
}

TEST(PacksTest, EveryRankLevelUsesAllKindsAndIsHarderThanMidAdventure) {
    const Manifest rank = Read("rank");
    ASSERT_GE(rank.levels.size(), 10u);
    const Manifest adventure = Read("adventure");
    ASSERT_GE(adventure.levels.size(), 60u);
    // Despite its name, this ends as the lowest greedy win rate among those adventure levels, that
    // of the hardest one for the greedy player. With 0.40 here, every rank level must stay below
    // 0.35.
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
    // Parsing without exceptions gives a discarded value for a missing or malformed file, which
    // the object check below turns into a plain failure.
    const nlohmann::json config = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(config.is_object());
    const auto check = [&](const char* key, const char* mode) {
        const Manifest m = Read(mode);
        std::vector<int> kinds;
        for (const ManifestEntry& e : m.levels)
            kinds.push_back(e.kinds);
        // Compares whole lists, so the length and the order of levels must agree too. Reordering a
        // pack means reordering this array in the config.
        EXPECT_EQ(config.at(key).get<std::vector<int>>(), kinds) << key;
    };
    check("amountImageTutorial", "tutorial");
    check("amountImageNormal", "adventure");
}

}  // namespace
}  // namespace levels
