#include "levels/coverage.h"

#include <gtest/gtest.h>

#include "gameplay/card.h"
#include "gameplay/game_fixture.h"
#include "levels/generator.h"

namespace levels {
namespace {

// Free cards at the given centres; the rectangle is the box around them.
game::LevelAsset Cards(const std::vector<game::LevelPoint>& centres) {
    game::LevelAsset level;
    for (const game::LevelPoint& c : centres) {
        auto node = std::make_shared<game::Node>();
        node->Id = int(level.Nodes.size());
        node->Position = c;
        level.Nodes.push_back(node);
        level.Root.Childrens.push_back(node);
    }
    if (!centres.empty()) {
        game::LevelPoint lo = centres[0], hi = centres[0];
        for (const game::LevelPoint& c : centres) {
            lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
            hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
        }
        level.rect = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }
    return level;
}

// `columns` x `rows` cards side by side, centred on the origin.
game::LevelAsset Grid(int columns, int rows, game::LevelPoint shift = {0, 0}) {
    std::vector<game::LevelPoint> centres;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            centres.push_back({(float(x) - float(columns - 1) / 2) * kCardWidth + shift.x,
                               (float(y) - float(rows - 1) / 2) * kCardHeight + shift.y});
        }
    }
    return Cards(centres);
}

TEST(ScreenUseTest, SharesOfTheBoardAreaAsTheGamePlacesThePile) {
    // The board area is 1000 x 960 canvas units, 793.65 x 761.90 layout units at scale 1.
    const double area = (1000.0 / 1.26) * (960.0 / 1.26);
    const double card = 100.0 * 110.0;
    struct Case {
        const char* label;
        game::LevelAsset level;
        float scale;
        double covered, box;
    };
    const Case cases[] = {
        {"no cards", game::LevelAsset{}, 1.0f, 0, 0},
        {"one card", Cards({{0, 0}}), 1.0f, card / area, card / area},
        {"two cards half over each other", Cards({{-25, 0}, {25, 0}}), 1.0f, 150 * 110 / area,
         150 * 110 / area},
        {"a diagonal step leaves two corners of the box empty", Cards({{0, 0}, {50, -55}}), 1.0f,
         (2 * card - 50 * 55) / area, 150 * 165 / area},
        // At scale 1 the pile stays where its positions put it: 46.83 of its 100 units show.
        {"a card past the right edge", Cards({{400, 0}}), 1.0f, (793.65 / 2 - 350) * 110 / area,
         (793.65 / 2 - 350) * 110 / area},
        {"7 x 6 cards fit", Grid(7, 6), 1.0f, 42 * card / area, 42 * card / area},
        // 1000 x 1100 overflows both ways and is wider than the screen: the height rules.
        {"10 x 10 cards shrink to the height", Grid(10, 10), float(761.905 / 1100), 692.64 / 793.65,
         692.64 / 793.65},
        // The same shrunk pile, moved off the origin, is centred on the area by its rectangle.
        {"a shrunk pile is centred", Grid(10, 10, {300, -200}), float(761.905 / 1100),
         692.64 / 793.65, 692.64 / 793.65},
        {"a wide row shrinks to the width", Grid(12, 1), float(793.65 / 1200),
         793.65 * 110 * (793.65 / 1200) / area, 793.65 * 110 * (793.65 / 1200) / area},
        // Narrower than the screen, a tall column keeps the scale of its height.
        {"a tall column shrinks to the height", Grid(1, 10), float(761.905 / 1100),
         (100 * 761.905 / 1100) * 761.905 / area, (100 * 761.905 / 1100) * 761.905 / area},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ScreenUse use = MeasureScreenUse(c.level);
        EXPECT_NEAR(use.scale, c.scale, 1e-4);
        EXPECT_NEAR(use.covered, c.covered, 2e-4);
        EXPECT_NEAR(use.box, c.box, 2e-4);
    }
}

TEST(ScreenUseTest, MedianOfOddAndEvenCounts) {
    EXPECT_EQ(Median({}), 0);
    EXPECT_DOUBLE_EQ(Median({0.3, 0.9, 0.1}), 0.3);
    EXPECT_DOUBLE_EQ(Median({0.4, 0.1, 0.9, 0.2}), 0.3);
}

// The measure holds only while it agrees with the game screen: the same board area, the same
// scale and every card where the game draws it.
TEST(ScreenUseTest, TheGameDrawsEveryCardWhereTheMeasurePlacesIt) {
    struct Case {
        const char* label;
        game::LevelAsset level;
    };
    Case cases[] = {
        {"a drawn pile, centred, at scale 1",
         AssembleLayers({{{1, 1}, {3, 1}, {5, 1}, {7, 1}}, {{2, 2}, {4, 2}}})},
        {"off the origin at scale 1", game::FlatLevel(9)},
        {"off the origin and shrunk", game::FlatLevel(84)},
        {"wider than the screen", Grid(12, 3)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.label);
        game::GameFixture fixture;
        ASSERT_TRUE(fixture.Open(game::GameMode::Adventure,
                                 fixture.folder.WriteLevel("level.json", c.level)));
        const game::GameController& ctl = fixture.Controller();
        const engine::Vec2 size = ctl.showMap->Size();
        EXPECT_FLOAT_EQ(kCardShownScale, game::Card::kShownScale);
        EXPECT_NEAR(size.x / game::Card::kShownScale, kBoardAreaWidth, 0.01);
        EXPECT_NEAR(size.y / game::Card::kShownScale, kBoardAreaHeight, 0.01);
        const ScreenUse use = MeasureScreenUse(c.level);
        EXPECT_FLOAT_EQ(ctl.AdjustMap(), use.scale);
        const engine::Rect board = ctl.showMap->WorldRect();
        // World units per layout unit at scale 1.
        const float unit = board.width / size.x * game::Card::kShownScale;
        for (const game::NodeRef& node : c.level.Nodes) {
            const game::Card* card = fixture.Board().CardOf(node->Id);
            ASSERT_NE(card, nullptr);
            const engine::Rect r = card->Object().WorldRect();
            const game::LevelPoint at = PlaceOnBoard(c.level, use.scale, node->Position);
            EXPECT_NEAR((r.Center().x - board.Center().x) / unit, at.x, 0.05) << node->Id;
            EXPECT_NEAR((r.Center().y - board.Center().y) / unit, at.y, 0.05) << node->Id;
            EXPECT_NEAR(r.width / unit, kCardWidth * use.scale, 0.05) << node->Id;
            EXPECT_NEAR(r.height / unit, kCardHeight * use.scale, 0.05) << node->Id;
        }
    }
}

}  // namespace
}  // namespace levels
