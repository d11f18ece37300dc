#include "levels/generator.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/random.h"
#include "levels/board.h"
#include "levels/coverage.h"
#include "levels/greedy.h"
#include "levels/shapes.h"
#include "levels/solver.h"
#include "rules/deal.h"

namespace levels {
namespace {

bool Overlap(const game::Node& a, const game::Node& b) {
    return std::abs(a.Position.x - b.Position.x) < kCardWidth - 0.01f &&
           std::abs(a.Position.y - b.Position.y) < kCardHeight - 0.01f;
}

// The cards each card lies on, directly or through cards in between; ids follow the drawing
// order, so every card's cards below have smaller ids.
std::vector<std::vector<bool>> Under(const game::LevelAsset& level) {
    const size_t n = level.Nodes.size();
    std::vector<std::vector<bool>> under(n, std::vector<bool>(n, false));
    for (size_t i = 0; i < n; ++i) {
        for (const game::NodeRef& child : level.Nodes[i]->Childrens) {
            under[i][size_t(child->Id)] = true;
            for (size_t k = 0; k < n; ++k)
                under[i][k] = under[i][k] || under[size_t(child->Id)][k];
        }
    }
    return under;
}

TEST(GeneratorTest, EveryShapeMakesAValidPileWhereEachCardLiesOnlyDirectlyOnEveryOverlapBelow) {
    for (const Shape& shape : AllShapes()) {
        const int cards = shape.layers.empty() ? 60 : 18;
        const GenerateResult r = GenerateLevel({shape.name, 3, cards, 0});
        ASSERT_TRUE(r.level) << shape.name << ": " << r.error;
        const game::LevelAsset& level = *r.level;
        // The written form passes every rule of the loader.
        const game::LevelLoadResult read =
            game::ParseLevelJson(game::WriteLevelJson(level), shape.name);
        ASSERT_TRUE(read.errors.empty()) << read.errors.front();
        ASSERT_EQ(int(level.Nodes.size()), cards) << shape.name;
        const auto under = Under(level);
        for (size_t i = 0; i < level.Nodes.size(); ++i) {
            const game::Node& upper = *level.Nodes[i];
            // A card lies on every earlier card it overlaps, so nothing is free while covered.
            for (size_t j = 0; j < i; ++j) {
                if (Overlap(upper, *level.Nodes[j])) {
                    EXPECT_TRUE(under[i][j]) << shape.name << ": card " << i << " over " << j;
                }
            }
            // It lists only the cards it does not lie on through another listed one.
            for (const game::NodeRef& a : upper.Childrens) {
                EXPECT_TRUE(Overlap(upper, *a)) << shape.name << ": card " << i << " on " << a->Id;
                for (const game::NodeRef& b : upper.Childrens) {
                    EXPECT_FALSE(under[size_t(b->Id)][size_t(a->Id)])
                        << shape.name << ": card " << i << " lists " << a->Id << " and " << b->Id
                        << ", which lies on it";
                }
            }
        }
        // Portrait piles: the full extent fits about 1000 x 1100 layout units.
        EXPECT_LE(level.rect.width + kCardWidth, 1000.5f) << shape.name;
        EXPECT_LE(level.rect.height + kCardHeight, 1100.5f) << shape.name;
        EXPECT_NEAR(level.rect.x + level.rect.width / 2, 0, 0.01f);
        EXPECT_NEAR(level.rect.y + level.rect.height / 2, 0, 0.01f);
    }
}

// The pile with every overlap listed: each card on every earlier card it overlaps.
rules::Pile EveryOverlap(const game::LevelAsset& level) {
    const size_t n = level.Nodes.size();
    std::vector<std::vector<int>> children(n);
    std::vector<int> parentCount(n, 0);
    std::vector<int> roots;
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < i; ++j) {
            if (Overlap(*level.Nodes[i], *level.Nodes[j])) {
                children[i].push_back(int(j));
                ++parentCount[j];
            }
        }
    }
    for (size_t i = 0; i < n; ++i) {
        if (parentCount[i] == 0)
            roots.push_back(int(i));
    }
    return rules::Pile(children, parentCount, roots);
}

std::vector<int> FreeCards(const rules::Pile& board, const std::vector<int>& remaining,
                           const std::vector<bool>& taken) {
    std::vector<int> free;
    for (int i = 0; i < board.CardCount(); ++i) {
        if (!taken[size_t(i)] && remaining[size_t(i)] == 0)
            free.push_back(i);
    }
    return free;
}

// Deep piles list far fewer links than they overlap, yet every tap frees the same cards, and the
// solver and the casual player see the same game: same outcome, searched states and line.
TEST(GeneratorTest, DeepPilesPlayAsIfEveryOverlapWereListed) {
    for (int cards : {150, 600}) {
        const GenerateResult r = GenerateLevel({"castle", 1, cards, 0});
        ASSERT_TRUE(r.level) << r.error;
        const rules::Pile direct = PileOf(*r.level);
        const rules::Pile every = EveryOverlap(*r.level);
        size_t listed = 0, overlaps = 0;
        for (int i = 0; i < cards; ++i) {
            listed += direct.Children(i).size();
            overlaps += every.Children(i).size();
        }
        if (cards == 600) {
            EXPECT_LT(listed * 3, overlaps) << "a deep pile lists only its direct covers";
        }
        EXPECT_EQ(direct.Roots(), every.Roots());

        rules::Random random(9);
        for (int round = 0; round < 4; ++round) {
            std::vector<int> left[2] = {direct.ParentCounts(), every.ParentCounts()};
            std::vector<bool> taken(size_t(cards), false);
            for (int tap = 0; tap < cards; ++tap) {
                const std::vector<int> free = FreeCards(direct, left[0], taken);
                ASSERT_EQ(free, FreeCards(every, left[1], taken)) << cards << " cards, tap " << tap;
                ASSERT_FALSE(free.empty());
                const int card = free[size_t(random.Range(0, int(free.size())))];
                taken[size_t(card)] = true;
                for (int child : direct.Children(card))
                    --left[0][size_t(child)];
                for (int child : every.Children(card))
                    --left[1][size_t(child)];
            }
        }

        for (int deal = 0; deal < 6; ++deal) {
            const std::vector<int> kinds = rules::DealKinds(cards, 15, random);
            const SolveResult a = SolveDeal(direct, kinds, {7, 20000});
            const SolveResult b = SolveDeal(every, kinds, {7, 20000});
            EXPECT_EQ(a.outcome, b.outcome) << cards << " cards, deal " << deal;
            EXPECT_EQ(a.nodes, b.nodes) << cards << " cards, deal " << deal;
            EXPECT_EQ(a.line, b.line) << cards << " cards, deal " << deal;
            EXPECT_EQ(PlayGreedy(direct, kinds, 7), PlayGreedy(every, kinds, 7));
        }
    }
}

// A picture filled to an extent is redrawn as large as fits it: within it both ways, and so close
// in at least one that another card and a layer's offset across or down would not fit. Filled to
// the board area, the game shows it at scale 1.
TEST(GeneratorTest, FillingAnExtentGrowsThePictureToItAndNoFurther) {
    struct Case {
        const char* shape;
        int cards;
        float width;
        float height;
    };
    const float w = kBoardAreaWidth, h = kBoardAreaHeight;
    const Case cases[] = {
        {"pyramid", 42, w, h},    {"heart", 60, w, h},       {"ring", 36, w, h},
        {"tower", 75, w, h},      {"butterfly", 78, w, h},   {"staircase", 66, w, h},
        {"hourglass", 72, w, h},  {"cat", 84, w, h},         {"kite", 54, w, h},
        {"square", 111, w, h},    {"diamond", 36, 600, 900}, {"square", 48, 1000, 500},
        {"fish", 75, 1000, 1100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shape) + " " + std::to_string(c.cards) + " cards in " +
                     std::to_string(int(c.width)) + " x " + std::to_string(int(c.height)));
        const GenerateResult r = GenerateLevel({c.shape, 1, c.cards, 0, c.width, c.height});
        ASSERT_TRUE(r.level) << r.error;
        EXPECT_EQ(int(r.level->Nodes.size()), c.cards);
        const float across = r.level->rect.width + kCardWidth;
        const float down = r.level->rect.height + kCardHeight;
        EXPECT_LE(across, c.width + 0.01f);
        EXPECT_LE(down, c.height + 0.01f);
        // A layer's half-card offset may be trimmed away with the cards above the count.
        EXPECT_TRUE(across + 1.5f * kCardWidth > c.width || down + 1.5f * kCardHeight > c.height)
            << across << " x " << down;
        if (c.width == w && c.height == h) {
            const ScreenUse use = MeasureScreenUse(*r.level);
            EXPECT_EQ(use.scale, 1.0f);
            EXPECT_GE(use.box, 0.5) << "box " << use.box;
        }
    }
}

TEST(GeneratorTest, SameArgumentsSameFileAndTheSeedMatters) {
    const auto a = GenerateLevel({"heart", 7, 99, 0});
    const auto b = GenerateLevel({"heart", 7, 99, 0});
    ASSERT_TRUE(a.level && b.level);
    EXPECT_EQ(game::WriteLevelJson(*a.level), game::WriteLevelJson(*b.level));
    bool differs = false;
    for (uint64_t seed = 8; seed < 12 && !differs; ++seed) {
        differs = game::WriteLevelJson(*GenerateLevel({"heart", seed, 99, 0}).level) !=
                  game::WriteLevelJson(*a.level);
    }
    EXPECT_TRUE(differs);
}

TEST(GeneratorTest, RefusesImpossibleArguments) {
    struct Case {
        GenerateOptions options;
        const char* message;
    };
    const Case cases[] = {
        {{"heart", 1, 100, 0}, "not a multiple of 3"},
        {{"teapot", 1, 30, 0}, "unknown shape"},
        {{"heart", 1, 300, 2}, "holds"},
        {{"lesson-remove", 1, 30, 0}, "holds 18 cards"},
    };
    for (const Case& c : cases) {
        const GenerateResult r = GenerateLevel(c.options);
        EXPECT_FALSE(r.level);
        EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
    }
}

}  // namespace
}  // namespace levels
