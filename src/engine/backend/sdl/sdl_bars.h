#pragma once

#include "engine/render/viewport.h"
#include "engine/ui/sprite.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;

namespace engine {

// How the bars beside a portrait viewport look.
struct BarStyle {
    // The backdrop's brightness in the bars, so the game stays the brightest thing on screen.
    float shade = 0.78f;
    // Darkest edge of the shadow the game casts onto the bars, and its reach in viewport widths.
    float shadowAlpha = 0.3f;
    float shadowReach = 0.06f;
};

// Fills the window outside the viewport. With a backdrop (the screen's background picture, `src`
// of it), each bar continues it: mirrored copies laid outward from the game's edges, so the join
// is seamless, shaded, with a soft shadow along the edges. Without one, the flat colour.
void DrawBars(SDL_Renderer* renderer, SDL_Texture* backdrop, const SDL_Rect* src,
              const Viewport& viewport, int windowWidth, int windowHeight, Color flat,
              const BarStyle& style = {});

}  // namespace engine
