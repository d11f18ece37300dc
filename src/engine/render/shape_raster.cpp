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

// clamp(lround(v * 255), 0, 255) without the library call: for a non-negative float, adding 0.5
// in double is exact, so truncating rounds halves away from zero just as lround does.
uint32_t Byte(float v) {
    const float f = v * 255.0f;
    if (!(f > 0.0f))
        return 0;
    if (f >= 255.0f)
        return 255;
    return uint32_t(double(f) + 0.5);
}

uint32_t ToPixel(const Premul& p) {
    if (p.a <= 0.0f)
        return 0;
    auto byte = Byte;
    return byte(p.a) << 24 | byte(p.r / p.a) << 16 | byte(p.g / p.a) << 8 | byte(p.b / p.a);
}

}  // namespace

int ShapePadding(const ShapeStyle& style, float pixelsPerUnit) {
    if (style.shadowBlur <= 0.0f || style.shadowColor.a <= 0.0f)
        return 0;
    const float offset = std::max(std::abs(style.shadowOffset.x), std::abs(style.shadowOffset.y));
    return int(std::ceil((style.shadowBlur + offset) * pixelsPerUnit)) + 1;
}

void RasterizeShapeRows(const ShapeStyle& style, int width, int height, float pixelsPerUnit,
                        int firstRow, PixelImage& rows) {
    width = std::max(1, width);
    height = std::max(1, height);
    const int pad = ShapePadding(style, pixelsPerUnit);
    const int pictureWidth = width + 2 * pad, pictureHeight = height + 2 * pad;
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

    auto shade = [&](float px, float py, const Color& fill) {
        const float d = RoundedBoxDistance(px, py, bodyHx, bodyHy, radius);
        const float body = Coverage(d);
        Premul face;
        if (body > 0.0f) {
            face = FromColor(fill, body);
            if (hasBorder) {
                const float inBorder = std::clamp(0.5f + d + border, 0.0f, 1.0f);
                face = Over(FromColor(style.border, body * inBorder), face);
            }
            // Nothing shows through an opaque face.
            if (face.a == 1.0f)
                return ToPixel(face);
        }
        Premul pixel;
        if (shadow) {
            const float ds = RoundedBoxDistance(px - sox, py - soy, bodyHx, bodyHy, radius);
            // A smooth falloff across the blur width stands in for a gaussian.
            const float s = std::clamp(0.5f - ds / (2.0f * blur), 0.0f, 1.0f);
            pixel = FromColor(style.shadowColor, s * s * (3.0f - 2.0f * s));
        }
        if (body > 0.0f)
            pixel = Over(face, pixel);
        return ToPixel(pixel);
    };
    auto pixelX = [&](int x) { return float(x - pad) + 0.5f - hx; };
    // Along the straight middle of an edge the distance to the box does not depend on x: where
    // the x term of RoundedBoxDistance is at most `limit`, the y term decides alone.
    auto limitFor = [&](float py) {
        const float qy = std::abs(py) - bodyHy + radius;
        return qy >= 0.0f ? 0.0f : qy;
    };
    auto flat = [&](float px, float limit) { return std::abs(px) - bodyHx + radius <= limit; };

    // Deep inside the body the face covers everything and the border nothing: one colour a row,
    // unless a shadow shows through a face that is not opaque. A pixel of margin absorbs
    // rounding.
    const float deep = std::max(radius, 0.5f + std::max(border, 0.0f)) + 1.0f;
    const bool opaqueFace = style.top.a >= 1.0f && style.bottom.a >= 1.0f;
    const bool deepRows = !style.circle && (!shadow || opaqueFace);
    const int endRow = std::min(firstRow + rows.height, pictureHeight);
    const int last = std::min(rows.width, pictureWidth) - 1;
    for (int y = std::max(0, firstRow); y < endRow; ++y) {
        const float py = float(y - pad) + 0.5f - hy;
        const float t = std::clamp((float(y - pad) + 0.5f) / float(height), 0.0f, 1.0f);
        const Color fill{Lerp(style.top.r, style.bottom.r, t), Lerp(style.top.g, style.bottom.g, t),
                         Lerp(style.top.b, style.bottom.b, t),
                         Lerp(style.top.a, style.bottom.a, t)};
        uint32_t* row = &rows.At(0, y - firstRow);
        int left = 0, right = -1;
        if (deepRows && std::abs(py) <= hy - deep) {
            // Pixel centres with |px| <= hx - deep: inside the border, under an opaque face.
            left = std::max(0, int(std::ceil(float(pad) - 0.5f + deep)));
            right = std::min(last, int(std::floor(float(pad) - 0.5f + 2.0f * hx - deep)));
        } else {
            // The run where neither the body's nor the shadow's distance depends on x. The x
            // terms grow with |px|, so checking the run's two ends covers it.
            const float limit = limitFor(py), limitShadow = shadow ? limitFor(py - soy) : 0.0f;
            float lo = -(bodyHx - radius + limit), hi = bodyHx - radius + limit;
            if (shadow) {
                lo = std::max(lo, sox - (bodyHx - radius + limitShadow));
                hi = std::min(hi, sox + (bodyHx - radius + limitShadow));
            }
            left = std::max(0, int(std::ceil(lo + float(pad) - 0.5f + hx)));
            right = std::min(last, int(std::floor(hi + float(pad) - 0.5f + hx)));
            auto holds = [&](int x) {
                const float px = pixelX(x);
                return flat(px, limit) && (!shadow || flat(px - sox, limitShadow));
            };
            while (left <= right && !holds(left))
                ++left;
            while (left <= right && !holds(right))
                --right;
        }
        if (left > right)
            left = right = last + 1;
        else
            ++right;
        for (int x = 0; x < left; ++x)
            row[x] = shade(pixelX(x), py, fill);
        if (left < right)
            std::fill(row + left, row + right, shade(pixelX(left), py, fill));
        for (int x = std::max(left, right); x <= last; ++x)
            row[x] = shade(pixelX(x), py, fill);
    }
}

ShapePicture RasterizeShape(const ShapeStyle& style, int width, int height, float pixelsPerUnit) {
    width = std::max(1, width);
    height = std::max(1, height);
    const int pad = ShapePadding(style, pixelsPerUnit);
    ShapePicture out;
    out.image = PixelImage(width + 2 * pad, height + 2 * pad);
    out.padLeft = out.padTop = out.padRight = out.padBottom = pad;
    RasterizeShapeRows(style, width, height, pixelsPerUnit, 0, out.image);
    return out;
}

void PixelStrip::AddRows(const PixelImage& rows, int count) {
    for (int y = 0; y < count; ++y)
        AddRow(rows.pixels.data() + size_t(y) * size_t(rows.width));
}

void PixelStrip::AddRow(const uint32_t* row) {
    if (!rowOf_.empty() && std::equal(row, row + width_, last_.begin())) {
        rowOf_.push_back(rowOf_.back());
        return;
    }
    // Shorter runs cost more kept as runs than as pixels.
    constexpr int kShortestRun = 6;
    Row r;
    r.pixels = pixels_.size();
    r.runs = uint32_t(runs_.size());
    for (int x = 0; x < width_;) {
        int end = x + 1;
        while (end < width_ && row[end] == row[x])
            ++end;
        if (end - x >= kShortestRun) {
            runs_.push_back({x, end - x});
            pixels_.push_back(row[x]);
        } else {
            pixels_.insert(pixels_.end(), row + x, row + end);
        }
        x = end;
    }
    r.count = uint32_t(runs_.size()) - r.runs;
    rows_.push_back(r);
    rowOf_.push_back(uint32_t(rows_.size() - 1));
    last_.assign(row, row + width_);
}

void PixelStrip::Finish() {
    pixels_.shrink_to_fit();
    runs_.shrink_to_fit();
    rows_.shrink_to_fit();
    rowOf_.shrink_to_fit();
    last_ = {};
}

void PixelStrip::ExpandRow(int y, uint32_t* to) const {
    const Row& r = rows_[rowOf_[size_t(y)]];
    const uint32_t* from = pixels_.data() + r.pixels;
    int x = 0;
    for (uint32_t k = r.runs; k < r.runs + r.count; ++k) {
        const Run& run = runs_[k];
        std::copy_n(from, run.start - x, to + x);
        from += run.start - x;
        std::fill_n(to + run.start, run.length, *from++);
        x = run.start + run.length;
    }
    std::copy_n(from, width_ - x, to + x);
}

PixelImage PixelStrip::Expand() const {
    PixelImage out(width_, Height());
    for (int y = 0; y < out.height; ++y)
        ExpandRow(y, &out.At(0, y));
    return out;
}

size_t PixelStrip::Bytes() const {
    return pixels_.capacity() * sizeof(uint32_t) + runs_.capacity() * sizeof(Run) +
           rows_.capacity() * sizeof(Row) +
           (rowOf_.capacity() + last_.capacity()) * sizeof(uint32_t);
}

PixelImage RasterizeSparkle(int size) {
    size = std::max(2, size);
    PixelImage out(size, size);
    const float c = size * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float a = SparkleCoverage(x + 0.5f - c, y + 0.5f - c, float(size));
            if (a > 0)
                out.At(x, y) = uint32_t(std::lround(a * 255.0f)) << 24 | 0xffffffu;
        }
    }
    return out;
}

}  // namespace engine
