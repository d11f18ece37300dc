/*
 * Loads an image file through SDL_image, converts it to 32-bit ARGB and copies it into a
 * PixelImage; on failure the output stays untouched and the error text is optional.
 */
#include "engine/backend/sdl/sdl_png.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

namespace engine {

bool LoadPng(const std::string& path, PixelImage* out, std::string* error) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        if (error)
            *error = IMG_GetError();
        return false;
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) {
        if (error)
            *error = SDL_GetError();
        return false;
    }
    *out = PixelImage(argb->w, argb->h);
    SDL_LockSurface(argb);
    for (int y = 0; y < argb->h; ++y) {
        // Rows are found by pitch, in bytes, since SDL may pad them beyond 4 bytes a pixel.
        const auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(argb->pixels) + size_t(y) * size_t(argb->pitch));
        std::copy(row, row + argb->w, &out->At(0, y));
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return true;
}

}  // namespace engine
