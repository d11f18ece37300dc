/*
 * Checks pictures made in plain memory: shapes with borders, gradients and shadows, their
 * run-length storage, resampling, the portrait viewport and text layout. The shape rasteriser is
 * compared with ShadeEachPixel, which works out each pixel by itself, and its output made in bands
 * is compared with the whole picture. PixelStrip must give back exactly the pixels put in. Text is
 * measured with the test driver's metrics, whose estimated widths allow line breaks and font sizes
 * to be worked out by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/backend/null/test_driver.h"
#include "engine/render/pixel_image.h"
#include "engine/render/shape_raster.h"
#include "engine/render/viewport.h"
#include "engine/ui/text.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/text_metrics.h"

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
    // The radius of 20 px is held to 15, half the short side. Row 3 therefore crosses the edge at
    // pixel 5, which is covered by a little over half.
    for (int x = 0; x < 20; ++x) {
        const uint8_t a = AlphaOf(p.image.At(x, 3));
        partial += a > 0 && a < 255;
    }
    EXPECT_GE(partial, 1);
    // Row 1 lies at 1.5 / 30 = 0.05 of the way down, so red is still about 242. Row 28 mirrors it
    // for blue.
    EXPECT_GT(RedOf(p.image.At(20, 1)), 200);
    EXPECT_GT(BlueOf(p.image.At(20, 28)), 200);
}

TEST(ShapeRaster, ShadowPadsThePictureAndBorderRingsTheFace) {
    ShapeStyle s;
    s.cornerRadius = 4;
    s.borderWidth = 3;
    s.border = Color::Hex(0x00ff00);
    s.shadowBlur = 5;
    // Offsets grow upwards and picture rows downwards, so -4 pushes the shadow four rows down at
    // one pixel per unit.
    s.shadowOffset = {0, -4};
    const ShapePicture p = RasterizeShape(s, 50, 50, 1.0f);
    EXPECT_EQ(p.padLeft, ShapePadding(s, 1.0f));
    EXPECT_GT(p.padLeft, 8);
    EXPECT_EQ(p.image.width, 50 + 2 * p.padLeft);
    // The face starts this many pixels in from the picture's left and top, so the checks below add
    // it to positions on the face.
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
    // The circle has radius 15 round x = 30 and covers 15 to 45, which leaves x = 5 outside.
    EXPECT_EQ(AlphaOf(p.image.At(5, 15)), 0) << "radius is half the short side";
    EXPECT_GT(AlphaOf(p.image.At(30, 0)), 0);
}

// Every pixel shaded on its own, as the picture is defined: the runs of one colour the
// rasteriser fills at once must come out the same.
PixelImage ShadeEachPixel(const ShapeStyle& style, int width, int height, float ppu) {
    // Colour already multiplied by its alpha, which lets layers be combined by plain addition.
    struct P {
        float r = 0, g = 0, b = 0, a = 0;
    };
    auto from = [](const Color& c, float alpha) {
        const float a = std::clamp(c.a * alpha, 0.0f, 1.0f);
        return P{c.r * a, c.g * a, c.b * a, a};
    };
    // Puts s on top of d: what s does not cover, 1 - s.a, lets d through.
    auto over = [](const P& s, const P& d) {
        const float k = 1.0f - s.a;
        return P{s.r + d.r * k, s.g + d.g * k, s.b + d.b * k, s.a + d.a * k};
    };
    // Distance from a point to the edge of a rounded box centred on the origin, negative inside.
    // With half sizes of 15 and r = 5, the point (20, 0) gives qx = 10 and qy = -10, so the
    // distance is 10 - 5 = 5.
    auto box = [](float px, float py, float hx, float hy, float r) {
        const float qx = std::abs(px) - hx + r, qy = std::abs(py) - hy + r;
        const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
        return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
    };
    const int pad = ShapePadding(style, ppu);
    PixelImage out(width + 2 * pad, height + 2 * pad);
    const float hx = width * 0.5f, hy = height * 0.5f;
    // The radius cannot exceed half the short side, since the two corners along that side would
    // then overlap.
    const float radius = style.circle
                             ? std::min(hx, hy)
                             : std::clamp(style.cornerRadius * ppu, 0.0f, std::min(hx, hy));
    // A circle is a rounded box whose half sizes equal its radius, so a wide rectangle gets a
    // round dot in its middle.
    const float bx = style.circle ? radius : hx, by = style.circle ? radius : hy;
    // The lower limit on the blur gives a shadow without blur an edge one pixel wide and keeps the
    // division below away from zero.
    const float border = style.borderWidth * ppu, blur = std::max(style.shadowBlur * ppu, 0.5f);
    const float sox = style.shadowOffset.x * ppu, soy = -style.shadowOffset.y * ppu;
    for (int y = 0; y < out.height; ++y) {
        // Measures from the pixel's centre to the face's centre: in a face 30 rows high without
        // padding, row 0 is at 0.5 - 15 = -14.5.
        const float py = float(y - pad) + 0.5f - hy;
        // Rows in the padding above or below the face are clamped to the gradient's end colours.
        const float t = std::clamp((float(y - pad) + 0.5f) / float(height), 0.0f, 1.0f);
        const Color fill{Lerp(style.top.r, style.bottom.r, t), Lerp(style.top.g, style.bottom.g, t),
                         Lerp(style.top.b, style.bottom.b, t),
                         Lerp(style.top.a, style.bottom.a, t)};
        for (int x = 0; x < out.width; ++x) {
            const float px = float(x - pad) + 0.5f - hx;
            const float d = box(px, py, bx, by, radius);
            P pixel;
            if (pad > 0) {
                // The shadow goes from full to none between blur pixels inside its edge and blur
                // pixels outside, with one half on the edge itself. The line below smooths both
                // ends of that ramp.
                const float s = std::clamp(
                    0.5f - box(px - sox, py - soy, bx, by, radius) / (2.0f * blur), 0.0f, 1.0f);
                pixel = from(style.shadowColor, s * s * (3.0f - 2.0f * s));
            }
            // Coverage falls from 1 to 0 across one pixel centred on the edge, which is what
            // softens the outline.
            const float body = std::clamp(0.5f - d, 0.0f, 1.0f);
            if (body > 0.0f) {
                P face = from(fill, body);
                // The border is a ring inside the face. With a width of 3, a pixel 2.5 inside the
                // edge gets the full border colour and one 3.5 inside gets none.
                if (border > 0.0f && style.border.a > 0.0f)
                    face = over(
                        from(style.border, body * std::clamp(0.5f + d + border, 0.0f, 1.0f)), face);
                pixel = over(face, pixel);
            }
            // Leaves clear pixels as the image was created and avoids dividing by a zero alpha
            // below.
            if (pixel.a <= 0.0f)
                continue;
            auto byte = [](float v) {
                return uint32_t(std::clamp(std::lround(v * 255.0f), 0L, 255L));
            };
            // Pixels are stored with straight alpha, so the multiplication is undone before
            // packing alpha, red, green and blue from the top byte down.
            out.At(x, y) = byte(pixel.a) << 24 | byte(pixel.r / pixel.a) << 16 |
                           byte(pixel.g / pixel.a) << 8 | byte(pixel.b / pixel.a);
        }
    }
    return out;
}

TEST(ShapeRaster, RunsOfOneColourMatchShadingEachPixel) {
    ShapeStyle flat;
    flat.top = flat.bottom = Color::Hex(0x8fd3ff);
    ShapeStyle tile;
    tile.cornerRadius = 20;
    tile.top = Color::Hex(0x9b7bff);
    tile.bottom = Color::Hex(0x5a3fd0);
    tile.borderWidth = 2;
    tile.border = Color::Hex(0xc9b9f5);
    tile.shadowBlur = 10;
    tile.shadowOffset = {3, -6};
    ShapeStyle glass = tile;
    glass.top = Color::Hex(0xfffbe0, 0.3f);
    glass.bottom = Color::Hex(0xffe9a8, 0.12f);
    glass.shadowOffset = {0, 0};
    // The shadow's edge runs under the see-through face.
    ShapeStyle offsetGlass = glass;
    offsetGlass.shadowBlur = 4;
    offsetGlass.shadowOffset = {25, -30};
    ShapeStyle dot;
    dot.circle = true;
    dot.top = dot.bottom = Color::Hex(0xffffff, 0.16f);
    dot.shadowBlur = 4;
    ShapeStyle faintEdge = tile;
    faintEdge.shadowBlur = 0;
    faintEdge.border = Color::Hex(0xffffff, 0.5f);
    struct Case {
        const char* name;
        ShapeStyle style;
        int width, height;
        float ppu;
    };
    // Sizes and scales are deliberately uneven. Odd widths and factors such as 0.975 put edges at
    // fractions of a pixel, where filling a run one pixel too long would show.
    for (const Case& c :
         {Case{"flat", flat, 301, 177, 1.0f}, Case{"tile", tile, 98, 107, 0.975f},
          Case{"big tile", tile, 640, 700, 2.3f}, Case{"glass", glass, 113, 121, 0.975f},
          Case{"glass, shadow aside", offsetGlass, 150, 140, 1.0f}, Case{"dot", dot, 18, 18, 1.7f},
          Case{"wide dot", dot, 60, 21, 1.0f}, Case{"faint border", faintEdge, 255, 64, 1.4f}}) {
        SCOPED_TRACE(c.name);
        const ShapePicture made = RasterizeShape(c.style, c.width, c.height, c.ppu);
        const PixelImage wanted = ShadeEachPixel(c.style, c.width, c.height, c.ppu);
        // Stops here when the sizes differ, because the loop below uses one index for both pixel
        // arrays.
        ASSERT_EQ(made.image.width, wanted.width);
        ASSERT_EQ(made.image.height, wanted.height);
        size_t differ = 0;
        for (size_t i = 0; i < wanted.pixels.size(); ++i)
            differ += made.image.pixels[i] != wanted.pixels[i];
        EXPECT_EQ(differ, 0u);
    }
}

TEST(ShapeRaster, AShapeMadeInBandsIsTheShapeMadeAtOnce) {
    ShapeStyle s;
    s.cornerRadius = 30;
    s.top = Color::Hex(0xfff5e0);
    s.bottom = Color::Hex(0xf0d8b0, 0.8f);
    s.shadowBlur = 16;
    const ShapePicture whole = RasterizeShape(s, 200, 150, 1.5f);
    // Sized by the finished picture, padding included, so y counts rows of the padded picture and
    // not of the face.
    PixelImage banded(whole.image.width, whole.image.height);
    // Bands of 7 rows, the last one cut short by the picture's end.
    for (int y = 0; y < banded.height; y += 7) {
        PixelImage rows(banded.width, 7);
        RasterizeShapeRows(s, 200, 150, 1.5f, y, rows);
        // 7 rows are made each time, but only those still inside the picture are copied.
        for (int r = 0; r < 7 && y + r < banded.height; ++r)
            std::copy_n(&rows.At(0, r), banded.width, &banded.At(0, y + r));
    }
    EXPECT_EQ(banded.pixels, whole.image.pixels);
}

TEST(PixelStrip, WidensIntoThePictureItWasMadeFrom) {
    ShapeStyle panel;
    panel.cornerRadius = 40;
    panel.top = Color::Hex(0xfff5e0);
    panel.bottom = Color::Hex(0xf0c890);
    panel.borderWidth = 6;
    panel.border = Color::Hex(0xffffff);
    panel.shadowBlur = 20;
    panel.shadowOffset = {0, -8};
    ShapeStyle ball;
    ball.circle = true;
    ball.top = ball.bottom = Color::Hex(0x9b7bff, 0.7f);
    ball.shadowBlur = 6;
    // Letters: specks on clear space, runs just below and at the length kept as one pixel, and a
    // run reaching the row's end.
    PixelImage letters(97, 23);
    for (int y = 0; y < letters.height; ++y) {
        // The first speck shifts from row to row, so neighbouring rows are rarely equal.
        for (int x = (y * 7) % 11; x < letters.width; x += 13)
            letters.At(x, y) = 0x80ffffffu;
        // Run lengths go through 0 to 8 as y grows.
        for (int x = 20; x < 20 + y % 9; ++x)
            letters.At(x, y) = 0xffffffffu;
        // Seven pixels from x = 90 end exactly at the width of 97.
        if (y % 3 == 0)
            std::fill_n(&letters.At(90, y), 7, 0x40ffffffu);
    }
    PixelImage noise(31, 17);
    // A fixed seed gives the same noise in each run of the test. The unsigned arithmetic wraps by
    // definition, and the result offers almost no equal neighbours to store together.
    uint32_t seed = 7;
    for (uint32_t& p : noise.pixels) {
        seed = seed * 1664525u + 1013904223u;
        p = seed;
    }
    PixelImage column(1, 9);
    column.At(0, 4) = 0xff00ff00u;
    struct Case {
        const char* name;
        PixelImage picture;
    };
    for (const Case& c :
         {Case{"panel", RasterizeShape(panel, 700, 500, 1.3f).image},
          Case{"ball", RasterizeShape(ball, 90, 90, 1.0f).image}, Case{"letters", letters},
          Case{"noise", noise}, Case{"column", column}, Case{"clear", PixelImage(64, 40)}}) {
        SCOPED_TRACE(c.name);
        // Added in two parts, as a picture made over several frames is.
        PixelStrip strip(c.picture.width);
        // The split need not fall on a change in the picture, so equal rows may lie on both sides
        // of it.
        const int first = c.picture.height / 3;
        strip.AddRows(c.picture, first);
        PixelImage rest(c.picture.width, c.picture.height - first);
        std::copy(c.picture.pixels.begin() + std::ptrdiff_t(first) * c.picture.width,
                  c.picture.pixels.end(), rest.pixels.begin());
        strip.AddRows(rest, rest.height);
        // Called once, after the last rows have been added and before the strip is read.
        strip.Finish();
        ASSERT_EQ(strip.Width(), c.picture.width);
        ASSERT_EQ(strip.Height(), c.picture.height);
        EXPECT_EQ(strip.Expand().pixels, c.picture.pixels);
        std::vector<uint32_t> row(size_t(c.picture.width));
        const int y = c.picture.height / 2;
        // Reads one row from the middle by itself, to check that a single row can be found without
        // expanding those before it into the picture.
        strip.ExpandRow(y, row.data());
        EXPECT_TRUE(std::equal(row.begin(), row.end(),
                               c.picture.pixels.begin() + std::ptrdiff_t(y) * c.picture.width));
    }
    // A panel's repeats are kept once: its middle and its gradient's equal rows.
    const PixelImage big = RasterizeShape(panel, 700, 500, 1.3f).image;
    PixelStrip strip(big.width);
    strip.AddRows(big, big.height);
    strip.Finish();
    // Four bytes a pixel is the plain size, so the strip has to take less than an eighth of it.
    EXPECT_LT(strip.Bytes() * 8, big.pixels.size() * 4);
}

TEST(PixelImage, ResampleAveragesAreaWithoutDarkFringes) {
    PixelImage src(4, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            src.At(x, y) = x < 2 ? 0xffffffffu : 0x00000000u;
    }
    // Each target pixel covers a 2 x 2 block of one colour, so white stays fully white and clear
    // stays clear.
    const PixelImage half = Resample(src, 2, 2);
    EXPECT_EQ(half.At(0, 0), 0xffffffffu);
    EXPECT_EQ(half.At(1, 1), 0u);
    // Half of the area is opaque, hence an alpha near 128. Colour is weighted by alpha; a plain
    // average would bring red down to about 128 as well.
    const PixelImage one = Resample(src, 1, 1);
    EXPECT_NEAR(AlphaOf(one.At(0, 0)), 128, 1);
    EXPECT_EQ(RedOf(one.At(0, 0)), 255) << "transparent black must not darken the colour";
}

TEST(PixelImage, UnpremultiplyRestoresStraightColour) {
    uint32_t px[3] = {0x80400000u, 0xff123456u, 0x00000000u};
    Unpremultiply(px, 3);
    EXPECT_EQ(px[0] >> 24, 0x80u);
    // 0x40 over 0x80 is 64 * 255 / 128 = 127.5, so rounding either way is accepted. The opaque
    // pixel needs no change, and the clear one stays zero.
    EXPECT_NEAR(int(RedOf(px[0])), 0x7f, 1);
    EXPECT_EQ(px[1], 0xff123456u);
    EXPECT_EQ(px[2], 0u);
}

TEST(Viewport, PortraitIsKeptWithBarsOnlyWhenTheWindowIsWider) {
    struct Case {
        int w, h;
        Viewport expected;
    };
    // At 1920 x 1080 the height allows 1080 * 9 / 16 = 607.5, rounded to 608, and (1920 - 608) / 2
    // = 656 is left on each side. A window taller than 9:16 is used in full, and one without width
    // gives an empty viewport.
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
    // Declared before metrics, which refers to a system inside this driver's runtime.
    TestDriver driver;
    const TextMetrics& metrics = driver.GetRuntime().GetSystem<TextMetrics>();
};

TEST_F(TextLayoutTest, WrapsAtSpacesAndKeepsLongWordsWhole) {
    // The estimate makes each code point 0.55 of the size wide: 10 units at size 18.18.
    const float size = 10.0f / 0.55f;
    // "aa bb" is five code points and fills the 50 units exactly, which still fits. Adding " cc"
    // would make 80.
    EXPECT_EQ(WrapLines("aa bb cc", size, 50, metrics), (std::vector<std::string>{"aa bb", "cc"}));
    EXPECT_EQ(WrapLines("abcdefgh x", size, 50, metrics),
              (std::vector<std::string>{"abcdefgh", "x"}));
    // A line break in the text splits it even though both parts would fit on one line.
    EXPECT_EQ(WrapLines("a\nb", size, 500, metrics), (std::vector<std::string>{"a", "b"}));
}

TEST_F(TextLayoutTest, BestFitShrinksToFitButNotBelowTheMinimum) {
    Text t("twelve chars", 100.0f);
    t.SetBestFit(true);
    t.SetMinFontSize(20);
    // Twelve code points are 6.6 times the font size wide, so 330 units allow a size of 50. The
    // two checks place the result between 48 and 50.
    const float fitted = FitFontSize(t, {330, 200}, metrics);
    EXPECT_LE(metrics.MeasureLine(t.text, fitted).x, 330.0f);
    EXPECT_GT(metrics.MeasureLine(t.text, fitted + 2.0f).x, 330.0f);
    // Even size 20 is far too wide for 10 units, but the minimum is returned all the same. With
    // best fit off, the box is ignored and the set size of 100 comes back.
    EXPECT_EQ(FitFontSize(t, {10, 10}, metrics), 20.0f);
    t.SetBestFit(false);
    EXPECT_EQ(FitFontSize(t, {10, 10}, metrics), 100.0f);
}

}  // namespace
}  // namespace engine
