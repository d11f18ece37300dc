#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/pixel_image.h"
#include "engine/ui/sprite.h"

namespace engine {

// A generated shape and where its body lies: shadows reach past the body by the padding.
struct ShapePicture {
    PixelImage image;
    int padLeft = 0;
    int padTop = 0;
    int padRight = 0;
    int padBottom = 0;
};

// Draws a shape at its final size in pixels, with anti-aliased edges (coverage per pixel from a
// distance field). Lengths in the style are layout units, turned into pixels by `pixelsPerUnit`.
ShapePicture RasterizeShape(const ShapeStyle& style, int width, int height, float pixelsPerUnit);

// The same picture made in parts, so a large one can be spread over several frames: `rows`, as
// wide as the picture (body plus padding on both sides), receives its rows from `firstRow` on.
void RasterizeShapeRows(const ShapeStyle& style, int width, int height, float pixelsPerUnit,
                        int firstRow, PixelImage& rows);

// A picture kept with its repeats once: in each row a run of equal pixels is kept as one pixel,
// and a row equal to the row above shares its stored row. A big panel, a gradient backdrop or
// the clear space around letters shrinks to little; widened again it is the same picture pixel
// for pixel.
class PixelStrip {
public:
    explicit PixelStrip(int width = 0) : width_(width) {}
    // Appends the first `count` rows of a picture as wide as this one.
    void AddRows(const PixelImage& rows, int count);
    void AddRow(const uint32_t* row);
    // Gives back what was kept for adding rows.
    void Finish();
    // Row y of the picture, Width() pixels.
    void ExpandRow(int y, uint32_t* to) const;
    PixelImage Expand() const;
    int Width() const { return width_; }
    int Height() const { return int(rowOf_.size()); }
    size_t Bytes() const;

private:
    struct Run {
        int start = 0;
        int length = 0;
    };
    struct Row {
        size_t pixels = 0;
        uint32_t runs = 0;
        uint32_t count = 0;
    };
    int width_ = 0;
    // Each stored row's pixels with each of its runs as one pixel.
    std::vector<uint32_t> pixels_;
    std::vector<Run> runs_;
    std::vector<Row> rows_;
    std::vector<uint32_t> rowOf_;
    std::vector<uint32_t> last_;
};

// The padding a shape of this style needs for its shadow, in pixels, on each side.
int ShapePadding(const ShapeStyle& style, float pixelsPerUnit);

// A white four-pointed sparkle of `size` pixels, for particles without a sprite.
PixelImage RasterizeSparkle(int size);
// The star of a sparkle `size` pixels wide, asked how much of a pixel it covers at many points.
struct SparkleShape {
    explicit SparkleShape(float size)
        : half(std::max(2.0f, size) * 0.5f), reach((1.0f + 1.0f / half) * (1.0f + 1.0f / half)) {}
    // At (x, y) from its centre, in half sizes (pixels / half).
    float Cover(float x, float y) const {
        x = std::abs(x);
        y = std::abs(y);
        // Only inside the diamond |x| + |y| <= 1, widened by the soft edge.
        if (x + y >= reach)
            return 0.0f;
        // A four-pointed star: |x|^0.5 + |y|^0.5 <= 1 pinches the diamond's sides inwards.
        const float f = std::sqrt(x) + std::sqrt(y);
        return std::clamp(0.5f - (f - 1.0f) * half * 0.5f, 0.0f, 1.0f);
    }
    float half;
    // Where the soft edge ends, as |x| + |y|.
    float reach;
};

// How much of a pixel a sparkle of `size` pixels covers at (u, v) pixels from its centre.
inline float SparkleCoverage(float u, float v, float size) {
    const SparkleShape star(size);
    return star.Cover(u / star.half, v / star.half);
}

}  // namespace engine
