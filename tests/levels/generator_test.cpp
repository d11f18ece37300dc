#include "levels/generator.h"

#include <gtest/gtest.h>

#include "levels/shapes.h"

namespace levels {
namespace {

bool Overlap(const game::Node& a, const game::Node& b) {
    return std::abs(a.Position.x - b.Position.x) < kCardWidth - 0.01f &&
           std::abs(a.Position.y - b.Position.y) < kCardHeight - 0.01f;
}

TEST(GeneratorTest, EveryShapeMakesAValidPileWhereEachCardLiesOnEveryOverlappedCardBelow) {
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
        // A card lies on every earlier card it overlaps, so nothing is free while covered.
        for (size_t i = 0; i < level.Nodes.size(); ++i) {
            const game::Node& upper = *level.Nodes[i];
            for (size_t j = 0; j < i; ++j) {
                const game::Node& lower = *level.Nodes[j];
                if (!Overlap(upper, lower))
                    continue;
                const bool listed = std::any_of(upper.Childrens.begin(), upper.Childrens.end(),
                                                [&](const auto& c) { return c.get() == &lower; });
                EXPECT_TRUE(listed) << shape.name << ": card " << i << " over " << j;
            }
        }
        // Portrait piles: the full extent fits about 1000 x 1100 layout units.
        EXPECT_LE(level.rect.width + kCardWidth, 1000.5f) << shape.name;
        EXPECT_LE(level.rect.height + kCardHeight, 1100.5f) << shape.name;
        EXPECT_NEAR(level.rect.x + level.rect.width / 2, 0, 0.01f);
        EXPECT_NEAR(level.rect.y + level.rect.height / 2, 0, 0.01f);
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
