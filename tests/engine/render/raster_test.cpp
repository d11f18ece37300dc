#include <gtest/gtest.h>

#include "engine/backend/null/test_driver.h"
#include "engine/render/pixel_image.h"
#include "engine/render/shape_raster.h"
#include "engine/render/text_layout.h"
#include "engine/render/text_metrics.h"
#include "engine/render/viewport.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

TEST(ShapeRaster, RoundedRectHasSoftEdgesClearCornersAndItsGradient) {
    ShapeStyle s;
    s.cornerRadius = 10;
    s.top = Color::Hex(0xff0000);
    s.bottom = Color::Hex(0x0000ff);
    const ShapePicture p = RasterizeShape(s, 40, 30, 2.0f);  // radius 20 px
    ASSERT_EQ(p.image.width, 40);
    ASSERT_EQ(p.padLeft, 0);
    EXPECT_EQ(AlphaOf(p.image.At(0, 0)), 0) << "the corner is cut round";
    EXPECT_EQ(AlphaOf(p.image.At(20, 15)), 255);
    // Somewhere on the round corner's edge coverage is partial: the edge is anti-aliased.
    int partial = 0;
    for (int x = 0; x < 20; ++x) {
        const uint8_t a = AlphaOf(p.image.At(x, 3));
        partial += a > 0 && a < 255;
    }
    EXPECT_GE(partial, 1);
    EXPECT_GT(RedOf(p.image.At(20, 1)), 200);
    EXPECT_GT(BlueOf(p.image.At(20, 28)), 200);
}

TEST(ShapeRaster, ShadowPadsThePictureAndBorderRingsTheFace) {
    ShapeStyle s;
    s.cornerRadius = 4;
    s.borderWidth = 3;
    s.border = Color::Hex(0x00ff00);
    s.shadowBlur = 5;
    s.shadowOffset = {0, -4};
    const ShapePicture p = RasterizeShape(s, 50, 50, 1.0f);
    EXPECT_EQ(p.padLeft, ShapePadding(s, 1.0f));
    EXPECT_GT(p.padLeft, 8);
    EXPECT_EQ(p.image.width, 50 + 2 * p.padLeft);
    const int o = p.padLeft;
    EXPECT_GT(GreenOf(p.image.At(o + 25, o + 1)), 200) << "border at the top edge";
    EXPECT_EQ(p.image.At(o + 25, o + 25), 0xffffffffu) << "white face inside the border";
    // The shadow falls below the face (rows grow downwards), not above it.
    EXPECT_GT(AlphaOf(p.image.At(o + 25, o + 50 + 3)), AlphaOf(p.image.At(o + 25, o - 3)));
    EXPECT_EQ(RedOf(p.image.At(o + 25, o + 50 + 3)), 0);
}

TEST(ShapeRaster, CircleIsRoundInAWideRect) {
    ShapeStyle s;
    s.circle = true;
    const ShapePicture p = RasterizeShape(s, 60, 30, 1.0f);
    EXPECT_EQ(AlphaOf(p.image.At(30, 15)), 255);
    EXPECT_EQ(AlphaOf(p.image.At(5, 15)), 0) << "radius is half the short side";
    EXPECT_GT(AlphaOf(p.image.At(30, 0)), 0);
}

TEST(PixelImage, ResampleAveragesAreaWithoutDarkFringes) {
    PixelImage src(4, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            src.At(x, y) = x < 2 ? 0xffffffffu : 0x00000000u;
    }
    const PixelImage half = Resample(src, 2, 2);
    EXPECT_EQ(half.At(0, 0), 0xffffffffu);
    EXPECT_EQ(half.At(1, 1), 0u);
    const PixelImage one = Resample(src, 1, 1);
    EXPECT_NEAR(AlphaOf(one.At(0, 0)), 128, 1);
    EXPECT_EQ(RedOf(one.At(0, 0)), 255) << "transparent black must not darken the colour";
}

TEST(PixelImage, UnpremultiplyRestoresStraightColour) {
    uint32_t px[3] = {0x80400000u, 0xff123456u, 0x00000000u};
    Unpremultiply(px, 3);
    EXPECT_EQ(px[0] >> 24, 0x80u);
    EXPECT_NEAR(int(RedOf(px[0])), 0x7f, 1);
    EXPECT_EQ(px[1], 0xff123456u);
    EXPECT_EQ(px[2], 0u);
}

TEST(Viewport, PortraitIsKeptWithBarsOnlyWhenTheWindowIsWider) {
    struct Case {
        int w, h;
        Viewport expected;
    };
    const Case cases[] = {
        {540, 960, {0, 0, 540, 960}},
        {1920, 1080, {656, 0, 608, 1080}},
        {540, 1200, {0, 0, 540, 1200}},
        {0, 100, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FitPortrait(c.w, c.h), c.expected) << c.w << "x" << c.h;
    }
}

class TextLayoutTest : public ::testing::Test {
protected:
    TestDriver driver;
    const TextMetrics& metrics = driver.GetRuntime().GetSystem<TextMetrics>();
};

TEST_F(TextLayoutTest, WrapsAtSpacesAndKeepsLongWordsWhole) {
    // The estimate makes each code point 0.55 of the size wide: 10 units at size 18.18.
    const float size = 10.0f / 0.55f;
    EXPECT_EQ(WrapLines("aa bb cc", size, 50, metrics), (std::vector<std::string>{"aa bb", "cc"}));
    EXPECT_EQ(WrapLines("abcdefgh x", size, 50, metrics),
              (std::vector<std::string>{"abcdefgh", "x"}));
    EXPECT_EQ(WrapLines("a\nb", size, 500, metrics), (std::vector<std::string>{"a", "b"}));
}

TEST_F(TextLayoutTest, BestFitShrinksToFitButNotBelowTheMinimum) {
    Text t("twelve chars", 100.0f);
    t.SetBestFit(true);
    t.SetMinFontSize(20);
    const float fitted = FitFontSize(t, {330, 200}, metrics);
    EXPECT_LE(metrics.MeasureLine(t.text, fitted).x, 330.0f);
    EXPECT_GT(metrics.MeasureLine(t.text, fitted + 2.0f).x, 330.0f);
    EXPECT_EQ(FitFontSize(t, {10, 10}, metrics), 20.0f);
    t.SetBestFit(false);
    EXPECT_EQ(FitFontSize(t, {10, 10}, metrics), 100.0f);
}

}  // namespace
}  // namespace engine
