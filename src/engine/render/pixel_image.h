#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// A picture in memory: rows from the top, each pixel 0xAARRGGBB with straight (not
// premultiplied) alpha.
struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    PixelImage() = default;
    PixelImage(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h), 0) {}
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    uint32_t& At(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

constexpr uint8_t AlphaOf(uint32_t p) {
    return uint8_t(p >> 24);
}
constexpr uint8_t RedOf(uint32_t p) {
    return uint8_t(p >> 16);
}
constexpr uint8_t GreenOf(uint32_t p) {
    return uint8_t(p >> 8);
}
constexpr uint8_t BlueOf(uint32_t p) {
    return uint8_t(p);
}

// Shrinks (or stretches) a picture to w x h by averaging the source area under each target
// pixel, weighted by alpha so transparent pixels leave no dark fringe.
PixelImage Resample(const PixelImage& source, int width, int height);

// Turns premultiplied pixels (as alpha blending into a clear texture leaves them) back into
// straight alpha, in place.
void Unpremultiply(uint32_t* pixels, size_t count);

}  // namespace engine
