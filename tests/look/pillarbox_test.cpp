#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render/pixel_image.h"
#include "look/look_screen.h"

namespace game {
namespace {

struct PillarboxCase {
    const char* name;
    LookScreen::Which which;
};

void PrintTo(const PillarboxCase& c, std::ostream* os) {
    *os << c.name;
}

class PillarboxTest : public ::testing::TestWithParam<PillarboxCase> {};

// A landscape window keeps the portrait game in the middle; the bars beside it continue the
// screen's background a little darker, so the window looks designed rather than cut off.
TEST_P(PillarboxTest, BarsContinueTheBackgroundShaded) {
    LookScreen screen;
    ASSERT_TRUE(screen.Open(GetParam().which, 960, 540));
    const engine::Viewport v = screen.backend->GetViewport();
    EXPECT_EQ(v.height, 540);
    EXPECT_NEAR(v.width, 540 * 9 / 16, 1);
    EXPECT_NEAR(v.x * 2 + v.width, 960, 1) << "the game is centred";

    engine::PixelImage image;
    ASSERT_TRUE(screen.WindowShot(&image));
    ASSERT_EQ(image.width, 960);
    ASSERT_EQ(image.height, 540);
    // Rows where the game's left edge shows only its background (no widget there).
    for (int y : {170, 330}) {
        SCOPED_TRACE("row " + std::to_string(y));
        const uint32_t game = image.At(v.x + 2, y);
        for (int x : {40, v.x - 60, v.x + v.width + 60, 920}) {
            const uint32_t bar = image.At(x, y);
            SCOPED_TRACE("x " + std::to_string(x));
            EXPECT_NEAR(engine::RedOf(bar), 0.78 * engine::RedOf(game), 6);
            EXPECT_NEAR(engine::GreenOf(bar), 0.78 * engine::GreenOf(game), 6);
            EXPECT_NEAR(engine::BlueOf(bar), 0.78 * engine::BlueOf(game), 6);
        }
    }
    // The gradient runs on in the bars: top and bottom differ.
    const uint32_t top = image.At(40, 5), bottom = image.At(40, 535);
    EXPECT_GT(std::abs(engine::RedOf(top) - engine::RedOf(bottom)) +
                  std::abs(engine::GreenOf(top) - engine::GreenOf(bottom)) +
                  std::abs(engine::BlueOf(top) - engine::BlueOf(bottom)),
              20);
    // The game casts a soft shadow: right beside it the bar is darker than farther out.
    EXPECT_LT(engine::GreenOf(image.At(v.x - 1, 170)), engine::GreenOf(image.At(v.x - 60, 170)));
}

INSTANTIATE_TEST_SUITE_P(Screens, PillarboxTest,
                         ::testing::Values(PillarboxCase{"Home", LookScreen::Which::Home},
                                           PillarboxCase{"Game", LookScreen::Which::Game}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game
