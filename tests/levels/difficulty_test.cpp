/*
 * Tests the difficulty measure from its parts up to its storage: the interval around a win rate,
 * the deals it plays, the bounds it reports when the search runs out of states, and the manifest
 * that keeps the figures. MeasureDifficulty is run in pairs that differ in one option, threads or
 * node limit, so that a difference in the result can be put down to that option. The levels are
 * either generated or built by ColumnLevel, whose small piles a full search can settle.
 */
#include "levels/difficulty.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "levels/generator.h"
#include "levels/manifest.h"
#include "rules/deal.h"

namespace levels {
namespace {

TEST(WilsonRateTest, MatchesPublishedIntervals) {
    struct Case {
        int wins;
        int trials;
        double low;
        double high;
    };
    // Newcombe's worked examples, and the usual small cases.
    const std::vector<Case> cases = {
        {81, 263, 0.2553, 0.3662}, {15, 148, 0.0624, 0.1605}, {0, 20, 0.0, 0.1611},
        {1, 29, 0.0061, 0.1718},   {5, 10, 0.2366, 0.7634},   {10, 10, 0.7225, 1.0},
        {0, 10, 0.0, 0.2775},
    };
    // The expected bounds are rounded to four places, hence 5e-5. For 5 of 10 with z = 1.96 the
    // centre is 0.5 and the half width 0.2634, which gives 0.2366 and 0.7634.
    for (const Case& c : cases) {
        const Rate r = WilsonRate(c.wins, c.trials);
        EXPECT_NEAR(r.low, c.low, 5e-5) << c.wins << "/" << c.trials;
        EXPECT_NEAR(r.high, c.high, 5e-5) << c.wins << "/" << c.trials;
        // The rate is the plain share, not the centre of the interval. The interval still has to
        // hold it at 0 of 10 and 10 of 10, where it sits on the edge.
        EXPECT_DOUBLE_EQ(r.rate, double(c.wins) / c.trials);
        EXPECT_LE(r.low, r.rate);
        EXPECT_GE(r.high, r.rate);
    }
    // No trials say nothing.
    const Rate none = WilsonRate(0, 0);
    // Zero trials must not divide by zero: the interval is the whole range from 0 to 1.
    EXPECT_EQ(none.low, 0);
    EXPECT_EQ(none.high, 1);
}

// Cards in columns, each lying on the one below; ids go column by column, bottom first, and
// the columns stand apart on the board.
game::LevelAsset ColumnLevel(const std::vector<int>& heights) {
    game::LevelAsset level;
    int column = 0;
    // Heights {3, 2} give ids 0, 1, 2 and 3, 4. Each height has to be at least 1, because the last
    // node added is taken as the column's top.
    for (int h : heights) {
        for (int i = 0; i < h; ++i) {
            auto node = std::make_shared<game::Node>();
            node->Id = int(level.Nodes.size());
            // Two card widths between columns keep them from overlapping; within a column each
            // card is shifted by a quarter of its height.
            node->Position = {float(column) * 2 * kCardWidth, float(i) * kCardHeight / 4};
            // Links run from the covering card to the one below, and ParentCount tells how many
            // cards lie on a node. A column's top card keeps 0.
            if (i > 0) {
                node->Childrens.push_back(level.Nodes.back());
                ++level.Nodes.back()->ParentCount;
            }
            level.Nodes.push_back(node);
        }
        // The root holds just the top card of each column; the rest is reached through Childrens.
        level.Root.Childrens.push_back(level.Nodes.back());
        ++column;
    }
    return level;
}

TEST(DifficultyTest, FiguresDoNotDependOnTheThreads) {
    const auto level = GenerateLevel({"staircase", 2, 60, 0}).level;
    ASSERT_TRUE(level);
    DifficultyOptions options;
    options.kinds = 8;
    options.deals = 60;
    options.nodeLimit = 20000;
    options.slotDeals = 10;
    const Difficulty one = MeasureDifficulty(*level, options);
    // The one option that changes between the two runs, so the counts have to match exactly and
    // not just closely.
    options.threads = 3;
    const Difficulty three = MeasureDifficulty(*level, options);
    // Guards the indexing below, and makes sure that there are players to compare at all.
    ASSERT_EQ(one.players.size(), 2u);
    for (size_t i = 0; i < one.players.size(); ++i)
        EXPECT_EQ(one.players[i].wins, three.players[i].wins) << one.skills[i];
    EXPECT_EQ(one.winnable, three.winnable);
    EXPECT_EQ(one.slotsLow, three.slotsLow);
    EXPECT_EQ(one.slotsHigh, three.slotsHigh);
    EXPECT_EQ(one.slotDeals, 10);
}

TEST(DifficultyTest, TheDealsAreNotThoseOfThePlainSeed) {
    // The pack chooses piles on the deals of rules::Random(seed): the measure never replays them.
    rules::Random plain(1);
    // The plain deals come one after another from a single generator, while each measured deal
    // gets a generator of its own, seeded by seed and index. All 25 pairs of the first five are
    // compared.
    for (int d = 0; d < 5; ++d) {
        const std::vector<int> chosen = rules::DealKinds(60, 8, plain);
        for (int m = 0; m < 5; ++m) {
            rules::Random measure(MeasureDealSeed(1, m));
            EXPECT_NE(rules::DealKinds(60, 8, measure), chosen) << d << " " << m;
        }
    }
    // The seed has to change with both arguments, or two deals of a run, or the same deal of two
    // runs, would be alike.
    EXPECT_NE(MeasureDealSeed(1, 0), MeasureDealSeed(1, 1));
    EXPECT_NE(MeasureDealSeed(1, 0), MeasureDealSeed(2, 0));
}

TEST(DifficultyTest, DealsTheSearchCannotSettleCountAsUndecidedWithTheirBounds) {
    // Six columns of three, four kinds: most deals are won with 4 or 5 slots, and proving that 3
    // lose takes hundreds of states.
    const game::LevelAsset level = ColumnLevel({3, 3, 3, 3, 3, 3});
    DifficultyOptions options;
    options.kinds = 4;
    options.deals = 40;
    options.slotDeals = 40;
    // No simulated players: this test is about the search alone.
    options.skills = {};
    options.nodeLimit = 1'000'000;
    const Difficulty settled = MeasureDifficulty(level, options);
    EXPECT_EQ(settled.slotDeals, 40);
    EXPECT_EQ(settled.slotUndecided, 0);
    // With nothing undecided, the lower and upper bound of each deal meet, so both tables are the
    // same.
    EXPECT_EQ(settled.slotsLow, settled.slotsHigh);
    const int won = settled.winnable;
    ASSERT_GT(won, 0);

    options.nodeLimit = 100;
    const Difficulty cut = MeasureDifficulty(level, options);
    // Makes sure the limit of 100 really cuts some searches short; otherwise the checks below
    // would repeat the settled case.
    EXPECT_GT(cut.slotUndecided, 0);
    int low = 0, high = 0;
    // Both tables count deals by slot number, so a table's sum is the number of deals that have
    // such a bound.
    for (size_t c = 0; c < cut.slotsHigh.size(); ++c) {
        low += cut.slotsLow[c];
        high += cut.slotsHigh[c];
    }
    // Every deal the full search won keeps its bounds, hard or not.
    EXPECT_EQ(high, cut.winnable);
    EXPECT_EQ(low, cut.winnable);
    // An unfinished search can only leave the bounds wider, so the medians of the cut run have to
    // enclose the settled ones.
    EXPECT_LE(cut.SlotMedianLow(), settled.SlotMedianLow());
    EXPECT_GE(cut.SlotMedianHigh(), settled.SlotMedianHigh());
    EXPECT_GT(cut.SlotUndecidedShare(), 0);
}

TEST(ManifestTest, KeepsTheDifficultyAndReadsManifestsWithoutIt) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / "tiletray_manifest_test";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "manifest.json").string();

    Manifest m;
    m.mode = "adventure";
    m.measure = MeasureSettings{500, 7, 7, 200000, 100};
    ManifestEntry old;
    old.file = "000.json";
    old.name = "Old";
    old.shape = "heart";
    m.levels.push_back(old);
    // Copied before any difficulty is set, so the two entries differ in file name and figures
    // only.
    ManifestEntry measured = old;
    measured.file = "001.json";
    LevelDifficulty d;
    d.deals = 500;
    d.players = {{"casual", WilsonRate(123, 500)}, {"strong", WilsonRate(497, 500)}};
    d.winnable = 1;
    d.undecided = 0;
    d.slotDeals = 100;
    d.slotMedianLow = 3;
    d.slotMedianHigh = 4;
    d.slotMax = 6;
    d.slotUndecided = 0.25;
    d.hiddenAtStart = 0.5765;
    measured.difficulty = d;
    m.levels.push_back(measured);
    std::string error;
    ASSERT_TRUE(WriteManifest(m, path, &error)) << error;

    const auto read = ReadManifest(path, &error);
    ASSERT_TRUE(read) << error;
    ASSERT_TRUE(read->measure);
    EXPECT_EQ(read->measure->deals, 500);
    EXPECT_EQ(read->measure->seed, 7u);
    EXPECT_EQ(read->measure->nodeLimit, 200000);
    EXPECT_EQ(read->measure->slotDeals, 100);
    ASSERT_EQ(read->levels.size(), 2u);
    // A missing difficulty has to come back as missing, not as a block of zeros, even beside an
    // entry that has one.
    EXPECT_FALSE(read->levels[0].difficulty);
    ASSERT_TRUE(read->levels[1].difficulty);
    const LevelDifficulty& back = *read->levels[1].difficulty;
    const Rate* casual = back.RateOf("casual");
    ASSERT_TRUE(casual);
    EXPECT_EQ(casual->wins, 123);
    EXPECT_EQ(casual->trials, 500);
    // The bounds have to survive the file to double precision, not as rounded text.
    EXPECT_DOUBLE_EQ(casual->low, WilsonRate(123, 500).low);
    ASSERT_TRUE(back.RateOf("strong"));
    EXPECT_EQ(back.RateOf("strong")->wins, 497);
    // A skill that was not measured gives null, so callers test the pointer before reading a rate.
    EXPECT_FALSE(back.RateOf("medium"));
    EXPECT_EQ(back.slotMedianLow, 3);
    EXPECT_EQ(back.slotMedianHigh, 4);
    EXPECT_EQ(back.slotMax, 6);
    EXPECT_DOUBLE_EQ(back.slotUndecided, 0.25);
    EXPECT_DOUBLE_EQ(back.hiddenAtStart, 0.5765);

    // A manifest written before any of this reads as it did.
    m.measure.reset();
    m.levels.pop_back();
    // Written over the same path: nothing of the first manifest may show up in the second reading.
    ASSERT_TRUE(WriteManifest(m, path, &error)) << error;
    const auto plain = ReadManifest(path, &error);
    ASSERT_TRUE(plain) << error;
    EXPECT_FALSE(plain->measure);
    EXPECT_FALSE(plain->levels[0].difficulty);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace levels
