#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>

#include "commands.h"
#include "levels/manifest.h"

namespace tools {
namespace {

constexpr int kWidth = 1400;
constexpr int kHeight = 800;
constexpr int kLeft = 90;
constexpr int kRight = 90;
constexpr int kTop = 70;
// Room below the plot for the level numbers, the axis label and, under them, the legend.
constexpr int kBottom = 130;
const char* kFont = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";

struct Canvas {
    SDL_Renderer* renderer = nullptr;
    TTF_Font* font = nullptr;

    void Color(Uint32 rgb) {
        SDL_SetRenderDrawColor(renderer, Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb), 255);
    }
    // Centred on x when `centre`, else starting at x; y is the top of the text.
    void Text(const std::string& text, int x, int y, Uint32 rgb, bool centre = false) {
        SDL_Surface* s = TTF_RenderUTF8_Blended(
            font, text.c_str(), SDL_Color{Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb), 255});
        if (!s)
            return;
        SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
        SDL_Rect at{centre ? x - s->w / 2 : x, y, s->w, s->h};
        SDL_RenderCopy(renderer, t, nullptr, &at);
        SDL_DestroyTexture(t);
        SDL_FreeSurface(s);
    }
    void ThickLine(int x0, int y0, int x1, int y1) {
        for (int d = -1; d <= 1; ++d) {
            SDL_RenderDrawLine(renderer, x0, y0 + d, x1, y1 + d);
            SDL_RenderDrawLine(renderer, x0 + d, y0, x1 + d, y1);
        }
    }
};

void Plot(Canvas& c, const levels::Manifest& m) {
    const int plotW = kWidth - kLeft - kRight;
    const int plotH = kHeight - kTop - kBottom;
    const size_t n = m.levels.size();
    int maxCards = 0;
    for (const auto& e : m.levels)
        maxCards = std::max(maxCards, e.cards);
    const int cardScale = ((maxCards + 49) / 50) * 50;
    auto x = [&](size_t i) { return kLeft + int((i + 0.5) * plotW / double(n)); };
    auto yRate = [&](double r) { return kTop + int((1 - r) * plotH); };

    c.Color(0xfff8ef);
    SDL_RenderClear(c.renderer);
    c.Color(0xe6dccd);
    for (int p = 0; p <= 100; p += 20)
        SDL_RenderDrawLine(c.renderer, kLeft, yRate(p / 100.0), kLeft + plotW, yRate(p / 100.0));
    // Cards as bars against the right-hand scale.
    c.Color(0xf1d3a8);
    const int barW = std::max(2, plotW / int(n) - 3);
    for (size_t i = 0; i < n; ++i) {
        const int h = int(double(m.levels[i].cards) / cardScale * plotH);
        SDL_Rect bar{x(i) - barW / 2, kTop + plotH - h, barW, h};
        SDL_RenderFillRect(c.renderer, &bar);
    }
    // Kinds as a step line on the same right-hand scale, read as kinds x 10 cards.
    c.Color(0x9b7bd4);
    for (size_t i = 1; i < n; ++i) {
        const auto y = [&](size_t k) {
            return kTop + plotH - int(m.levels[k].kinds * 10.0 / cardScale * plotH);
        };
        c.ThickLine(x(i - 1), y(i - 1), x(i), y(i));
    }
    const auto rateLine = [&](Uint32 rgb, auto rate) {
        c.Color(rgb);
        for (size_t i = 1; i < n; ++i)
            c.ThickLine(x(i - 1), yRate(rate(i - 1)), x(i), yRate(rate(i)));
    };
    // The target of the casual player, as dots so the measured line stays readable over it.
    c.Color(0x8c7b6b);
    for (size_t i = 0; i < n; ++i) {
        SDL_Rect dot{x(i) - 2, yRate(m.levels[i].target) - 2, 5, 5};
        SDL_RenderFillRect(c.renderer, &dot);
    }
    rateLine(0x2f9e63, [&](size_t i) { return m.levels[i].optimalWinRate; });
    rateLine(0xe0523f, [&](size_t i) { return m.levels[i].greedyWinRate; });

    c.Color(0x5a4a3a);
    SDL_RenderDrawLine(c.renderer, kLeft, kTop, kLeft, kTop + plotH);
    SDL_RenderDrawLine(c.renderer, kLeft + plotW, kTop, kLeft + plotW, kTop + plotH);
    SDL_RenderDrawLine(c.renderer, kLeft, kTop + plotH, kLeft + plotW, kTop + plotH);
    for (int p = 0; p <= 100; p += 20)
        c.Text(std::to_string(p) + "%", 28, yRate(p / 100.0) - 9, 0x5a4a3a);
    for (int v = 0; v <= cardScale; v += 50) {
        c.Text(std::to_string(v), kLeft + plotW + 12,
               kTop + plotH - int(double(v) / cardScale * plotH) - 9, 0x5a4a3a);
    }
    for (size_t i = 0; i < n; i += 10)
        c.Text(std::to_string(i + 1), x(i), kTop + plotH + 10, 0x5a4a3a, true);
    c.Text("Adventure levels: win rates (left) and pile size (right)", kWidth / 2, 20, 0x3a2e24,
           true);
    c.Text("level", kWidth / 2, kTop + plotH + 36, 0x5a4a3a, true);
    const struct {
        Uint32 rgb;
        const char* label;
    } legend[] = {{0x2f9e63, "optimal player"},
                  {0xe0523f, "casual player"},
                  {0x8c7b6b, "casual target"},
                  {0xf1d3a8, "cards"},
                  {0x9b7bd4, "kinds x 10"}};
    int lx = kLeft + 20;
    for (const auto& l : legend) {
        c.Color(l.rgb);
        SDL_Rect swatch{lx, kHeight - 34, 26, 14};
        SDL_RenderFillRect(c.renderer, &swatch);
        c.Text(l.label, lx + 34, kHeight - 40, 0x3a2e24);
        lx += 240;
    }
}

}  // namespace

int Report(const Args& args) {
    Options o(args, {"--levels", "-o"});
    const std::string dir = o.Text("--levels", "assets/levels");
    const std::string out = o.Text("-o", "");
    if (!o.Ok() || out.empty()) {
        std::cerr << "tiletray-levels: report needs -o FILE.png\n";
        return 2;
    }
    std::string error;
    const auto manifest = levels::ReadManifest(
        (std::filesystem::path(dir) / "adventure" / "manifest.json").string(), &error);
    if (!manifest || manifest->levels.empty()) {
        std::cerr << (error.empty() ? dir + ": no adventure levels" : error) << "\n";
        return 1;
    }
    if (TTF_Init() != 0) {
        std::cerr << "report: " << TTF_GetError() << "\n";
        return 1;
    }
    int status = 0;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    Canvas canvas;
    canvas.renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    canvas.font = TTF_OpenFont(kFont, 18);
    if (!canvas.renderer || !canvas.font) {
        std::cerr << "report: " << (canvas.font ? SDL_GetError() : TTF_GetError()) << "\n";
        status = 1;
    } else {
        Plot(canvas, *manifest);
        SDL_RenderPresent(canvas.renderer);
        if (IMG_SavePNG(surface, out.c_str()) != 0) {
            std::cerr << out << ": " << IMG_GetError() << "\n";
            status = 1;
        } else {
            std::cout << out << ": " << manifest->levels.size() << " levels\n";
        }
    }
    if (canvas.font)
        TTF_CloseFont(canvas.font);
    if (canvas.renderer)
        SDL_DestroyRenderer(canvas.renderer);
    if (surface)
        SDL_FreeSurface(surface);
    TTF_Quit();
    return status;
}

}  // namespace tools
