#pragma once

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

// The padding a shape of this style needs for its shadow, in pixels, on each side.
int ShapePadding(const ShapeStyle& style, float pixelsPerUnit);

// A white four-pointed sparkle of `size` pixels, for particles without a sprite.
PixelImage RasterizeSparkle(int size);

}  // namespace engine
