#include "engine/render/shape_raster.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Signed distance from p to a rounded box of half size `half` and corner radius r, centred at 0.
float RoundedBoxDistance(float px, float py, float hx, float hy, float r) {
    const float qx = std::abs(px) - hx + r;
    const float qy = std::abs(py) - hy + r;
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

float Coverage(float distance) {
    return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

struct Premul {
    float r = 0, g = 0, b = 0, a = 0;
};

Premul FromColor(const Color& c, float alpha) {
    const float a = std::clamp(c.a * alpha, 0.0f, 1.0f);
    return {c.r * a, c.g * a, c.b * a, a};
}

// Source over destination, both premultiplied.
Premul Over(const Premul& s, const Premul& d) {
    const float k = 1.0f - s.a;
    return {s.r + d.r * k, s.g + d.g * k, s.b + d.b * k, s.a + d.a * k};
}

uint32_t ToPixel(const Premul& p) {
    if (p.a <= 0.0f)
        return 0;
    auto byte = [](float v) { return uint32_t(std::clamp(std::lround(v * 255.0f), 0L, 255L)); };
    return byte(p.a) << 24 | byte(p.r / p.a) << 16 | byte(p.g / p.a) << 8 | byte(p.b / p.a);
}

}  // namespace

int ShapePadding(const ShapeStyle& style, float pixelsPerUnit) {
    if (style.shadowBlur <= 0.0f || style.shadowColor.a <= 0.0f)
        return 0;
    const float offset = std::max(std::abs(style.shadowOffset.x), std::abs(style.shadowOffset.y));
    return int(std::ceil((style.shadowBlur + offset) * pixelsPerUnit)) + 1;
}

ShapePicture StartShape(const ShapeStyle& style, int width, int height, float pixelsPerUnit) {
    width = std::max(1, width);
    height = std::max(1, height);
    const int pad = ShapePadding(style, pixelsPerUnit);
    ShapePicture out;
    out.image = PixelImage(width + 2 * pad, height + 2 * pad);
    out.padLeft = out.padTop = out.padRight = out.padBottom = pad;
    return out;
}

void RasterizeShapeRows(const ShapeStyle& style, int width, int height, float pixelsPerUnit,
                        ShapePicture& out, int firstRow, int endRow) {
    width = std::max(1, width);
    height = std::max(1, height);
    const int pad = out.padLeft;
    const float hx = width * 0.5f, hy = height * 0.5f;
    const float radius =
        style.circle ? std::min(hx, hy)
                     : std::clamp(style.cornerRadius * pixelsPerUnit, 0.0f, std::min(hx, hy));
    const float bodyHx = style.circle ? radius : hx, bodyHy = style.circle ? radius : hy;
    const float border = style.borderWidth * pixelsPerUnit;
    const float blur = std::max(style.shadowBlur * pixelsPerUnit, 0.5f);
    // Rows run downwards in the picture while the offset is given with y up.
    const float sox = style.shadowOffset.x * pixelsPerUnit;
    const float soy = -style.shadowOffset.y * pixelsPerUnit;
    const bool shadow = pad > 0;
    const bool hasBorder = border > 0.0f && style.border.a > 0.0f;
    // Deep inside the body the face covers everything and the border nothing: every pixel of a
    // row there is the same, unless a shadow shows through a face that is not opaque.
    const float deep = std::max(radius, 0.5f + std::max(border, 0.0f)) + 1.0f;
    const bool opaqueFace = style.top.a >= 1.0f && style.bottom.a >= 1.0f;
    const bool spans = !style.circle && (!shadow || opaqueFace);

    auto shade = [&](float px, float py, const Color& fill) {
        const float d = RoundedBoxDistance(px, py, bodyHx, bodyHy, radius);
        Premul pixel;
        if (shadow) {
            const float ds = RoundedBoxDistance(px - sox, py - soy, bodyHx, bodyHy, radius);
            // A smooth falloff across the blur width stands in for a gaussian.
            const float s = std::clamp(0.5f - ds / (2.0f * blur), 0.0f, 1.0f);
            pixel = FromColor(style.shadowColor, s * s * (3.0f - 2.0f * s));
        }
        const float body = Coverage(d);
        if (body > 0.0f) {
            Premul face = FromColor(fill, body);
            if (hasBorder) {
                const float inBorder = std::clamp(0.5f + d + border, 0.0f, 1.0f);
                face = Over(FromColor(style.border, body * inBorder), face);
            }
            pixel = Over(face, pixel);
        }
        return ToPixel(pixel);
    };

    const int rows = std::min(endRow, out.image.height);
    for (int y = std::max(0, firstRow); y < rows; ++y) {
        const float py = float(y - pad) + 0.5f - hy;
        const float t = std::clamp((float(y - pad) + 0.5f) / float(height), 0.0f, 1.0f);
        const Color fill{Lerp(style.top.r, style.bottom.r, t), Lerp(style.top.g, style.bottom.g, t),
                         Lerp(style.top.b, style.bottom.b, t),
                         Lerp(style.top.a, style.bottom.a, t)};
        uint32_t* row = &out.image.At(0, y);
        int spanBegin = out.image.width, spanEnd = out.image.width;
        if (spans && std::abs(py) <= hy - deep) {
            // Pixel centres x - pad + 0.5 - hx with |.| <= hx - deep.
            spanBegin = std::max(0, int(std::ceil(float(pad) - 0.5f + deep)));
            spanEnd = std::min(out.image.width,
                               int(std::floor(float(pad) - 0.5f + 2.0f * hx - deep)) + 1);
            if (spanEnd <= spanBegin)
                spanBegin = spanEnd = out.image.width;
        }
        for (int x = 0; x < spanBegin; ++x)
            row[x] = shade(float(x - pad) + 0.5f - hx, py, fill);
        if (spanBegin < spanEnd) {
            const uint32_t inside = shade(float(spanBegin - pad) + 0.5f - hx, py, fill);
            std::fill(row + spanBegin, row + spanEnd, inside);
        }
        for (int x = std::max(spanBegin, spanEnd); x < out.image.width; ++x)
            row[x] = shade(float(x - pad) + 0.5f - hx, py, fill);
    }
}

ShapePicture RasterizeShape(const ShapeStyle& style, int width, int height, float pixelsPerUnit) {
    ShapePicture out = StartShape(style, width, height, pixelsPerUnit);
    RasterizeShapeRows(style, width, height, pixelsPerUnit, out, 0, out.image.height);
    return out;
}

PixelImage RasterizeSparkle(int size) {
    size = std::max(2, size);
    PixelImage out(size, size);
    const float c = size * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = std::abs(x + 0.5f - c) / c, dy = std::abs(y + 0.5f - c) / c;
            // A four-pointed star: |x|^0.5 + |y|^0.5 <= 1 pinches the diamond's sides inwards.
            const float f = std::sqrt(dx) + std::sqrt(dy);
            const float edge = (f - 1.0f) * c * 0.5f;
            const float a = std::clamp(0.5f - edge, 0.0f, 1.0f);
            if (a > 0)
                out.At(x, y) = uint32_t(std::lround(a * 255.0f)) << 24 | 0xffffffu;
        }
    }
    return out;
}

}  // namespace engine
