/*
 * Paints the window beside a portrait viewport. Without a backdrop the sides get two flat
 * rectangles; with one, copies of it are laid outward from each edge and the shadow is blended on
 * top, so the copies have to come first. The backdrop's colour, alpha and blend settings are
 * borrowed for the copies and put back before returning.
 */
#include "engine/backend/sdl/sdl_bars.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Rounds and clamps, so a value outside 0..1 cannot wrap around: 0.78 gives 199, 1.2 gives 255.
Uint8 Byte(float v) {
    return Uint8(std::clamp(std::lround(v * 255.0f), 0L, 255L));
}

// Copies of the backdrop from the viewport's edge outward; `step` is -1 for the left bar.
void Continue(SDL_Renderer* renderer, SDL_Texture* backdrop, const SDL_Rect* src, const Viewport& v,
              int windowWidth, int step) {
    // Needs a positive width, which DrawBars checks; with zero, x would never move and the loop
    // would not end. With x 300, width 400 and a window of 1000, the right side draws at 700 and
    // stops at 1100.
    for (int k = 1;; ++k) {
        const int x = v.x + step * k * v.width;
        if (x + v.width <= 0 || x >= windowWidth)
            break;
        const SDL_Rect dst{x, v.y, v.width, v.height};
        // Odd copies are mirrored, so that neighbours meet at the same picture column.
        const auto flip = k % 2 ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE;
        SDL_RenderCopyEx(renderer, backdrop, src, &dst, 0.0, nullptr, flip);
    }
}

void Shadow(SDL_Renderer* renderer, const Viewport& v, int windowWidth, const BarStyle& style) {
    const int reach = std::max(1, int(std::lround(float(v.width) * style.shadowReach)));
    constexpr int kBands = 12;
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    for (int i = 0; i < kBands; ++i) {
        // Each band starts where the last ended, so none overlap and darken twice: a reach of 32
        // gives 0..2, then 2..5. A reach below 12 leaves some bands empty.
        const int x0 = reach * i / kBands, x1 = reach * (i + 1) / kBands;
        if (x1 <= x0)
            continue;
        // Quadratic fall-off reads as a soft shadow rather than a hard band.
        const float t = 1.0f - (float(i) + 0.5f) / kBands;
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, Byte(style.shadowAlpha * t * t));
        const SDL_Rect left{v.x - x1, v.y, x1 - x0, v.height};
        const SDL_Rect right{v.x + v.width + x0, v.y, x1 - x0, v.height};
        if (left.x + left.w > 0)
            SDL_RenderFillRect(renderer, &left);
        if (right.x < windowWidth)
            SDL_RenderFillRect(renderer, &right);
    }
}

}  // namespace

void DrawBars(SDL_Renderer* renderer, SDL_Texture* backdrop, const SDL_Rect* src,
              const Viewport& viewport, int windowWidth, int windowHeight, Color flat,
              const BarStyle& style) {
    if (viewport.width <= 0 || viewport.height <= 0)
        return;
    if (viewport.x <= 0 && viewport.x + viewport.width >= windowWidth && viewport.y <= 0 &&
        viewport.y + viewport.height >= windowHeight) {
        return;
    }
    if (!backdrop) {
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, Byte(flat.r), Byte(flat.g), Byte(flat.b), 255);
        const SDL_Rect left{0, 0, viewport.x, windowHeight};
        const SDL_Rect right{viewport.x + viewport.width, 0,
                             windowWidth - viewport.x - viewport.width, windowHeight};
        SDL_RenderFillRect(renderer, &left);
        SDL_RenderFillRect(renderer, &right);
        return;
    }
    // These values are what gets restored if a getter fails.
    Uint8 r = 255, g = 255, b = 255, a = 255;
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureColorMod(backdrop, &r, &g, &b);
    SDL_GetTextureAlphaMod(backdrop, &a);
    SDL_GetTextureBlendMode(backdrop, &mode);
    const Uint8 shade = Byte(style.shade);
    SDL_SetTextureColorMod(backdrop, shade, shade, shade);
    SDL_SetTextureAlphaMod(backdrop, 255);
    // The backdrop is opaque where it matters; no blending keeps the bars free of the clear colour.
    SDL_SetTextureBlendMode(backdrop, SDL_BLENDMODE_NONE);
    Continue(renderer, backdrop, src, viewport, windowWidth, -1);
    Continue(renderer, backdrop, src, viewport, windowWidth, 1);
    SDL_SetTextureColorMod(backdrop, r, g, b);
    SDL_SetTextureAlphaMod(backdrop, a);
    SDL_SetTextureBlendMode(backdrop, mode);
    Shadow(renderer, viewport, windowWidth, style);
}

}  // namespace engine
