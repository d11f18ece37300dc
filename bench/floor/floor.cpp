// The floor the game is measured against: a bare SDL2 program at the game's window size on SDL's
// software renderer that redraws a background and 200 tiles (a plate and a picture each) on every
// event and otherwise sleeps in SDL_WaitEvent.
//
//   floor [--size WxH] [--stats FILE] [--redraws N]
//
// --stats FILE gets "first_frame_ns T" (CLOCK_MONOTONIC once the first frame is presented) at
// once and "peak_rss_kb N" at the end. --redraws N then times N full redraws ("redraw MS") and N
// full-window blits ("blit MS"), each with its present, then N presents of the unchanged window
// alone ("present MS") and N of one tile's area only ("present_part MS"), and quits; without it
// the program waits for events until it is closed.
#include <SDL.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int kTiles = 200;
constexpr int kKinds = 15;

long long MonotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

double Ms(long long from, long long to) {
    return double(to - from) / 1e6;
}

// A texture of w x h from a function giving each pixel's colour (0xRRGGBB) and coverage (0..1).
template <typename Shade>
SDL_Texture* MakeTexture(SDL_Renderer* renderer, int w, int h, Shade shade) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s)
        return nullptr;
    for (int y = 0; y < h; ++y) {
        Uint32* row = static_cast<Uint32*>(s->pixels) + y * (s->pitch / 4);
        for (int x = 0; x < w; ++x) {
            float coverage = 0;
            const Uint32 rgb = shade(float(x) + 0.5f, float(y) + 0.5f, &coverage);
            const Uint32 alpha = Uint32(std::fmin(std::fmax(coverage, 0.0f), 1.0f) * 255.0f);
            row[x] = (alpha << 24) | (rgb & 0xffffff);
        }
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
    SDL_FreeSurface(s);
    if (t)
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

// A card's plate: a rounded rectangle with a darker rim, soft at its edges.
SDL_Texture* MakePlate(SDL_Renderer* renderer, int w, int h) {
    const float radius = float(w) * 0.18f;
    return MakeTexture(renderer, w, h, [=](float x, float y, float* coverage) {
        const float cx = std::fmax(std::fabs(x - float(w) / 2) - (float(w) / 2 - radius), 0.0f);
        const float cy = std::fmax(std::fabs(y - float(h) / 2) - (float(h) / 2 - radius), 0.0f);
        const float edge = std::sqrt(cx * cx + cy * cy) - radius;
        *coverage = 0.5f - edge;
        return edge > -4.0f ? 0xd9c49cu : 0xfff8e8u;
    });
}

// A card's picture of `kind`: a coloured disc with a ring, transparent around it.
SDL_Texture* MakePicture(SDL_Renderer* renderer, int size, int kind) {
    const Uint32 colour = (Uint32(60 + kind * 13 % 180) << 16) |
                          (Uint32(200 - kind * 29 % 150) << 8) | Uint32(90 + kind * 47 % 160);
    return MakeTexture(renderer, size, size, [=](float x, float y, float* coverage) {
        const float r = float(size) / 2;
        const float d = std::sqrt((x - r) * (x - r) + (y - r) * (y - r));
        *coverage = r - 0.5f - d;
        return d > r * 0.8f ? 0x404040u : colour;
    });
}

// A vertical gradient filling the window, opaque.
SDL_Texture* MakeBackground(SDL_Renderer* renderer, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s)
        return nullptr;
    for (int y = 0; y < h; ++y) {
        const float t = float(y) / float(h);
        const Uint32 c = 0xff000000u | (Uint32(143 + t * 112) << 16) | (Uint32(211 + t * 14) << 8) |
                         Uint32(255 - t * 15);
        Uint32* row = static_cast<Uint32*>(s->pixels) + y * (s->pitch / 4);
        for (int x = 0; x < w; ++x)
            row[x] = c;
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
    SDL_FreeSurface(s);
    return t;
}

// A tile is drawn as the game draws a card: its plate, then its picture, both made at the size
// they have on the screen.
struct Scene {
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* background = nullptr;
    SDL_Texture* plate = nullptr;
    std::vector<SDL_Texture*> kinds;
    std::vector<SDL_Rect> tiles;
    int pictureSize = 0;

    // The game's pile: cards of 100 x 110 canvas units in overlapping layers on a 1080-wide
    // canvas, scaled to the window.
    void Build(int w, int h) {
        const float scale = float(w) / 1080.0f;
        const int tw = int(100 * scale), th = int(110 * scale);
        pictureSize = tw * 3 / 4;
        plate = MakePlate(renderer, tw, th);
        for (int k = 0; k < kKinds; ++k)
            kinds.push_back(MakePicture(renderer, pictureSize, k));
        background = MakeBackground(renderer, w, h);
        for (int i = 0; i < kTiles; ++i) {
            const int layer = i / 40, slot = i % 40;
            const float x = 90.0f + float(slot % 8) * 110.0f + float(layer % 2) * 50.0f;
            const float y = 500.0f + float(slot / 8) * 120.0f + float(layer) * 30.0f;
            tiles.push_back({int(x * scale), int(y * scale), tw, th});
        }
    }
    bool Ready() const {
        for (SDL_Texture* t : kinds)
            if (!t)
                return false;
        return background && plate;
    }
    void Redraw() {
        SDL_RenderCopy(renderer, background, nullptr, nullptr);
        for (int i = 0; i < kTiles; ++i) {
            const SDL_Rect& tile = tiles[size_t(i)];
            SDL_RenderCopy(renderer, plate, nullptr, &tile);
            const SDL_Rect picture{tile.x + (tile.w - pictureSize) / 2,
                                   tile.y + (tile.h - pictureSize) / 2, pictureSize, pictureSize};
            SDL_RenderCopy(renderer, kinds[size_t(i % kKinds)], nullptr, &picture);
        }
        SDL_RenderPresent(renderer);
    }
    void Blit() {
        SDL_RenderCopy(renderer, background, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }
    // What the software renderer's present does, for one tile's area: the window keeps the rest.
    void PresentPart(SDL_Window* window) {
        SDL_RenderFlush(renderer);
        if (SDL_UpdateWindowSurfaceRects(window, &tiles.front(), 1) != 0)
            SDL_RenderPresent(renderer);
    }
};

}  // namespace

int main(int argc, char** argv) {
    int width = 1053, height = 1872, redraws = 0;
    const char* statsPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        const bool more = i + 1 < argc;
        if (!std::strcmp(argv[i], "--size") && more &&
            std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2) {
            ++i;
        } else if (!std::strcmp(argv[i], "--stats") && more) {
            statsPath = argv[++i];
        } else if (!std::strcmp(argv[i], "--redraws") && more) {
            redraws = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: floor [--size WxH] [--stats FILE] [--redraws N]\n");
            return 2;
        }
    }
    std::FILE* stats = statsPath ? std::fopen(statsPath, "w") : nullptr;
    if (statsPath && !stats) {
        std::fprintf(stderr, "floor: cannot write %s\n", statsPath);
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    // As the game does on a CPU-only machine: no GL behind the window surface.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Window* window =
        SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    Scene scene;
    scene.renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!scene.renderer) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    int pw = width, ph = height;
    SDL_GetRendererOutputSize(scene.renderer, &pw, &ph);
    scene.Build(pw, ph);
    if (!scene.Ready()) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    scene.Redraw();
    if (stats) {
        std::fprintf(stats, "renderer software\nfirst_frame_ns %lld\n", MonotonicNs());
        std::fflush(stats);
    }

    const Uint32 redrawEvent = SDL_RegisterEvents(1);
    std::vector<double> redrawMs, blitMs, presentMs, partMs;
    if (redraws > 0) {
        SDL_Event push{};
        push.type = redrawEvent;
        SDL_PushEvent(&push);
    }
    SDL_Event e;
    while (SDL_WaitEvent(&e)) {
        if (e.type == SDL_QUIT)
            break;
        if (e.type != redrawEvent) {
            scene.Redraw();
            continue;
        }
        const long long t0 = MonotonicNs();
        if (int(redrawMs.size()) < redraws) {
            scene.Redraw();
            redrawMs.push_back(Ms(t0, MonotonicNs()));
        } else if (int(blitMs.size()) < redraws) {
            scene.Blit();
            blitMs.push_back(Ms(t0, MonotonicNs()));
        } else if (int(presentMs.size()) < redraws) {
            SDL_RenderPresent(scene.renderer);
            presentMs.push_back(Ms(t0, MonotonicNs()));
        } else {
            scene.PresentPart(window);
            partMs.push_back(Ms(t0, MonotonicNs()));
        }
        if (int(partMs.size()) >= redraws)
            break;
        SDL_Event push{};
        push.type = redrawEvent;
        SDL_PushEvent(&push);
    }

    if (stats) {
        for (double ms : redrawMs)
            std::fprintf(stats, "redraw %.3f\n", ms);
        for (double ms : blitMs)
            std::fprintf(stats, "blit %.3f\n", ms);
        for (double ms : presentMs)
            std::fprintf(stats, "present %.3f\n", ms);
        for (double ms : partMs)
            std::fprintf(stats, "present_part %.3f\n", ms);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::fprintf(stats, "peak_rss_kb %ld\n", usage.ru_maxrss);
        std::fclose(stats);
    }
    for (SDL_Texture* t : scene.kinds)
        SDL_DestroyTexture(t);
    SDL_DestroyTexture(scene.plate);
    SDL_DestroyTexture(scene.background);
    SDL_DestroyRenderer(scene.renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
