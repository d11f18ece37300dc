/*
 * Resizes pictures and converts premultiplied pixels to straight alpha. The two functions are
 * independent: Resample returns a new image, while Unpremultiply rewrites the caller's pixels.
 */
#include "engine/render/pixel_image.h"

#include <algorithm>
#include <cmath>

namespace engine {

PixelImage Resample(const PixelImage& source, int width, int height) {
    PixelImage out(std::max(1, width), std::max(1, height));
    if (source.width <= 0 || source.height <= 0)
        return out;
    const double sx = double(source.width) / out.width;
    const double sy = double(source.height) / out.height;
    for (int y = 0; y < out.height; ++y) {
        // Shrinking 5 columns to 2 makes sx 2.5, so the first target pixel takes columns 0 and 1
        // whole and half of column 2. The min keeps rounding from reaching past the last row or
        // column.
        const double y0 = y * sy, y1 = std::min(double(source.height), (y + 1) * sy);
        for (int x = 0; x < out.width; ++x) {
            const double x0 = x * sx, x1 = std::min(double(source.width), (x + 1) * sx);
            double a = 0, r = 0, g = 0, b = 0, area = 0;
            for (int iy = int(y0); iy < int(std::ceil(y1)); ++iy) {
                const double wy = std::min(y1, iy + 1.0) - std::max(y0, double(iy));
                for (int ix = int(x0); ix < int(std::ceil(x1)); ++ix) {
                    const double wx = std::min(x1, ix + 1.0) - std::max(x0, double(ix));
                    const double w = wx * wy;
                    const uint32_t p = source.At(ix, iy);
                    const double pa = AlphaOf(p) * w;
                    a += pa;
                    r += RedOf(p) * pa;
                    g += GreenOf(p) * pa;
                    b += BlueOf(p) * pa;
                    area += w;
                }
            }
            if (a <= 0 || area <= 0)
                continue;
            auto byte = [](double v) { return uint32_t(std::clamp(std::lround(v), 0L, 255L)); };
            // Alpha is averaged over the area but colour over the alpha: half opaque red and half
            // clear gives alpha 128 with red still 255.
            out.At(x, y) =
                byte(a / area) << 24 | byte(r / a) << 16 | byte(g / a) << 8 | byte(b / a);
        }
    }
    return out;
}

void Unpremultiply(uint32_t* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        const uint32_t a = AlphaOf(p);
        if (a == 0 || a == 255)
            continue;
        // Adding a / 2 rounds to nearest: 64 at alpha 128 becomes 128. The min caps channels
        // larger than their alpha.
        auto up = [a](uint32_t c) { return std::min(255u, (c * 255u + a / 2) / a); };
        pixels[i] = a << 24 | up(RedOf(p)) << 16 | up(GreenOf(p)) << 8 | up(BlueOf(p));
    }
}

}  // namespace engine
