/*
 * Renders and measures the same lines at several sizes and outlines with two SdlFonts objects that
 * were asked in different orders, and compares the results pixel by pixel. The test is skipped
 * where no text face is found.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "engine/backend/sdl/sdl_fonts.h"

namespace engine {
namespace {

// Takes over the surface and frees it; a null surface or a failed conversion gives an empty
// vector. The width goes first, so that a 2 by 3 image cannot equal a 3 by 2 one with the same
// pixels.
std::vector<uint32_t> Pixels(SDL_Surface* surface) {
    std::vector<uint32_t> out;
    if (!surface)
        return out;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    if (!argb)
        return out;
    out.push_back(uint32_t(argb->w));
    // Rows are found by the pitch, which may be larger than the width in bytes.
    for (int y = 0; y < argb->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(argb->pixels) + size_t(y) * size_t(argb->pitch));
        out.insert(out.end(), row, row + argb->w);
    }
    SDL_FreeSurface(argb);
    return out;
}

// One font a face serves every size and outline: what it draws and measures at a size does not
// depend on the sizes asked for before.
TEST(SdlFonts, TextAtASizeIsTheSameWhicheverSizesCameBefore) {
    SdlFonts fresh, used;
    if (!fresh.HasTextFace())
        GTEST_SKIP() << "no text face on this machine";
    const std::vector<std::string> lines{"Level 12", "Cleared ★"};
    struct Ask {
        int pixels, outline;
    };
    const std::vector<Ask> asks{{40, 0}, {96, 5}, {23, 0}, {96, 0}, {61, 2}};
    std::vector<std::vector<uint32_t>> first;
    for (const Ask& a : asks)
        first.push_back(Pixels(used.RenderLines(lines, a.pixels, a.outline, TextAlign::Center)));
    // Walks backwards, so 40 now comes after 96 instead of first. The index is unsigned, hence the
    // decrement inside the condition.
    for (size_t i = asks.size(); i-- > 0;) {
        SCOPED_TRACE(asks[i].pixels);
        const Ask& a = asks[i];
        const std::vector<uint32_t> again =
            Pixels(used.RenderLines(lines, a.pixels, a.outline, TextAlign::Center));
        const std::vector<uint32_t> alone =
            Pixels(fresh.RenderLines(lines, a.pixels, a.outline, TextAlign::Center));
        ASSERT_FALSE(alone.empty());
        EXPECT_EQ(again, alone);
        EXPECT_EQ(first[i], alone);
        const Vec2 m = used.MeasureLine(lines[0], float(a.pixels) + 0.3f);
        const Vec2 n = fresh.MeasureLine(lines[0], float(a.pixels) + 0.3f);
        EXPECT_EQ(m.x, n.x);
        EXPECT_EQ(m.y, n.y);
    }
}

}  // namespace
}  // namespace engine
