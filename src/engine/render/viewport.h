#pragma once

namespace engine {

// The part of the window the game draws in, in drawable pixels from the top-left.
struct Viewport {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Viewport&) const = default;
};

// The game is portrait 9:16: a wider window gets bars left and right, a narrower (taller) one
// is used whole, since the layout scales with the width.
constexpr Viewport FitPortrait(int width, int height) {
    if (width <= 0 || height <= 0)
        return {0, 0, 0, 0};
    if (width * 16 > height * 9) {
        const int w = (height * 9 + 8) / 16;
        return {(width - w) / 2, 0, w, height};
    }
    return {0, 0, width, height};
}

}  // namespace engine
