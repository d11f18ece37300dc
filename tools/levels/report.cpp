/*
 * Draws the win rates stored in the level manifests as a PNG chart. Report reads the manifests and
 * works out the image height first, because the surface needs its size before anything is drawn,
 * and then Legend and Plot paint through one Canvas. Draw colour and blend mode are state of the
 * shared renderer, so code that draws lines or rectangles sets its colour first and code that
 * blends switches blending off again.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "commands.h"
#include "levels/manifest.h"

namespace tools {
namespace {

// Drawn large, with type to match, so it still reads when a page shrinks it to half.
constexpr int kWidth = 1800;
// Leaves 1800 - 110 - 40 = 1650 pixels for the plot; the left margin holds the percentages and the
// captions of the strip.
constexpr int kLeft = 110;
constexpr int kRight = 40;
// Below a plot: the level numbers, the outline strip and the names turned under it.
constexpr int kBelowPlot = 48 + 18 + 150;
const char* kFont = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";

// Colours are 0xRRGGBB without alpha; Canvas splits them into bytes and adds the alpha itself.
constexpr Uint32 kInk = 0x3a2e24;
constexpr Uint32 kAxis = 0x5a4a3a;
constexpr Uint32 kGrid = 0xe6dccd;
constexpr Uint32 kPaper = 0xfff8ef;
constexpr Uint32 kCasual = 0xd9472f;
constexpr Uint32 kStrong = 0x2a8a57;
constexpr Uint32 kTarget = 0x6b5b4b;
constexpr Uint32 kRest = 0x23a35a;
constexpr Uint32 kPeak = 0xc7301c;
constexpr Uint32 kDrawn = 0x4f7fd0;
constexpr Uint32 kGenerated = 0xe9a446;

// Borrows the renderer and fonts: Report opens and frees them, and all four must be set before
// drawing starts.
struct Canvas {
    SDL_Renderer* renderer = nullptr;
    TTF_Font* font = nullptr;
    TTF_Font* small = nullptr;
    TTF_Font* title = nullptr;

    // The casts keep the low byte of each shift, so 0xd9472f becomes d9, 47, 2f. Alpha below 255
    // shows only while the blend mode is BLEND.
    void Color(Uint32 rgb, Uint8 alpha = 255) {
        SDL_SetRenderDrawColor(renderer, Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb), alpha);
    }
    enum class Align { Left, Centre, Right };
    // y is the top of the text; `angle` turns it clockwise about its top-left corner.
    void Text(TTF_Font* f, const std::string& text, int x, int y, Uint32 rgb,
              Align align = Align::Left, double angle = 0) {
        SDL_Surface* s = TTF_RenderUTF8_Blended(
            f, text.c_str(), SDL_Color{Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb), 255});
        // Text that cannot be rendered is left out, and the rest of the chart is still drawn.
        if (!s)
            return;
        SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
        const int shift = align == Align::Centre ? s->w / 2 : align == Align::Right ? s->w : 0;
        SDL_Rect at{x - shift, y, s->w, s->h};
        // The pivot is relative to the target rectangle; a null pivot would turn the text about
        // its centre instead.
        SDL_Point pivot{0, 0};
        SDL_RenderCopyEx(renderer, t, nullptr, &at, angle, &pivot, SDL_FLIP_NONE);
        SDL_DestroyTexture(t);
        SDL_FreeSurface(s);
    }
    void Text(const std::string& text, int x, int y, Uint32 rgb, Align align = Align::Left) {
        Text(font, text, x, y, rgb, align);
    }
    // Shifts the line by one pixel both vertically and horizontally: the vertical copies thicken
    // flat lines, the horizontal ones steep lines.
    void ThickLine(float x0, float y0, float x1, float y1) {
        for (int d = -1; d <= 1; ++d) {
            SDL_RenderDrawLineF(renderer, x0, y0 + d, x1, y1 + d);
            SDL_RenderDrawLineF(renderer, x0 + d, y0, x1 + d, y1);
        }
    }
    void Triangle(float x, float y, float size, bool up, Uint32 rgb) {
        const SDL_Color c{Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb), 255};
        // Screen y grows downwards, so the tip of an upward triangle lies at a smaller y. With
        // size 10 and `up`, the tip is at y - 10, the base at y + 7, and the base is 20 wide.
        const float s = up ? -1.0f : 1.0f;
        const SDL_Vertex v[] = {{{x, y + s * size}, c, {0, 0}},
                                {{x - size, y - s * size * 0.7f}, c, {0, 0}},
                                {{x + size, y - s * size * 0.7f}, c, {0, 0}}};
        SDL_RenderGeometry(renderer, nullptr, v, 3, nullptr, 0);
    }
    void Fill(int x, int y, int w, int h, Uint32 rgb) {
        Color(rgb);
        SDL_Rect r{x, y, w, h};
        SDL_RenderFillRect(renderer, &r);
    }
};

// Null when the level has no difficulty data, so callers must test the result before using it.
const levels::Rate* RateOf(const levels::ManifestEntry& e, const char* skill) {
    return e.difficulty ? e.difficulty->RateOf(skill) : nullptr;
}

// A casual and strong rate (with its shaded interval) per level against the target, rests and
// peaks marked, and under the plot a strip with each level's outline: blue when drawn by hand,
// orange when generated, named every `nameEvery` levels.
struct Panel {
    // The y of the 100 % line. The title starts 46 pixels above it, and kBelowPlot pixels must be
    // free below top + height.
    int top = 0;
    int height = 0;
    // Must be above 1, because the tick after level 1 is level tickEvery itself. Numbers appear
    // only on ticks, so labelEvery should be a multiple of it.
    int tickEvery = 25;
    int labelEvery = 50;
    // Must be above 0, as it is the loop step for the names.
    int nameEvery = 10;
    std::string title;
};

// Needs at least one level: the width per level is divided by n, and n - 1 is used as the last
// index. Read turns empty manifests away. What is painted later covers what came before, so the
// grid comes first and the markers go over the curves.
void Plot(Canvas& c, const levels::Manifest& m, const Panel& panel) {
    const int plotW = kWidth - kLeft - kRight;
    const int top = panel.top, plotH = panel.height;
    const size_t n = m.levels.size();
    const float step = float(plotW) / float(n);
    // Each level owns a slot of `step` pixels and is plotted at its middle. With 100 levels the
    // step is 16.5, so the first level sits at 110 + 8.25 = 118.25.
    const auto x = [&](size_t i) { return float(kLeft) + (float(i) + 0.5f) * step; };
    // Flips the rate, since y grows downwards: with top 200 and height 560, a rate of 0.75 lands
    // at 200 + 0.25 * 560 = 340.
    const auto y = [&](double r) { return float(top) + float((1 - r) * plotH); };

    c.Text(c.title, panel.title, kLeft, top - 46, kInk);
    for (int p = 0; p <= 100; p += 20) {
        c.Color(kGrid);
        SDL_RenderDrawLine(c.renderer, kLeft, int(y(p / 100.0)), kLeft + plotW, int(y(p / 100.0)));
        c.Text(std::to_string(p) + "%", kLeft - 14, int(y(p / 100.0)) - 14, kAxis,
               Canvas::Align::Right);
    }

    // The intervals as bands, one pixel column at a time, blended so both stay visible.
    SDL_SetRenderDrawBlendMode(c.renderer, SDL_BLENDMODE_BLEND);
    const auto band = [&](const char* skill, Uint32 rgb) {
        c.Color(rgb, 70);
        for (int px = int(x(0)) - kLeft; px <= int(x(n - 1)) - kLeft; ++px) {
            // Inverts x() to turn a pixel column into a fractional level index. With step 16.5,
            // column 33 gives 33.5 / 16.5 - 0.5 = 1.53, so the bounds are mixed 47 % from
            // levels[1] and 53 % from levels[2].
            const float at = (float(px) + 0.5f) / step - 0.5f;
            // The first column can come out slightly below 0; clamping before the cast keeps a
            // negative value out of size_t.
            const size_t i = size_t(std::clamp(at, 0.0f, float(n - 1)));
            const size_t j = std::min(i + 1, n - 1);
            const float f = std::clamp(at - float(i), 0.0f, 1.0f);
            const levels::Rate* a = RateOf(m.levels[i], skill);
            const levels::Rate* b = RateOf(m.levels[j], skill);
            // A level without this rate leaves a gap in the band on both sides, up to its
            // neighbours' centres.
            if (!a || !b)
                continue;
            const double low = a->low + (b->low - a->low) * f;
            const double high = a->high + (b->high - a->high) * f;
            SDL_RenderDrawLineF(c.renderer, float(kLeft + px), y(high), float(kLeft + px), y(low));
        }
    };
    band("strong", kStrong);
    band("casual", kCasual);
    SDL_SetRenderDrawBlendMode(c.renderer, SDL_BLENDMODE_NONE);

    // The target dashed: 7 pixels drawn in every 12 along x.
    c.Color(kTarget);
    for (size_t i = 1; i < n; ++i) {
        const float x0 = x(i - 1), x1 = x(i);
        const float y0 = y(m.levels[i - 1].target), y1 = y(m.levels[i].target);
        for (float t = 0; t < 1; t += 0.02f) {
            const float px = x0 + (x1 - x0) * t;
            // The dash depends on the distance from the axis and not on t, so the pattern runs on
            // across level boundaries. At 118 the remainder is 8 and nothing is drawn; at 122 it
            // is 0 and a dash begins.
            if (int(px - kLeft) % 12 < 7) {
                const SDL_FRect dot{px - 1, y0 + (y1 - y0) * t - 1, 2.5f, 2.5f};
                SDL_RenderFillRectF(c.renderer, &dot);
            }
        }
    }
    const auto line = [&](const char* skill, Uint32 rgb) {
        c.Color(rgb);
        for (size_t i = 1; i < n; ++i) {
            const levels::Rate* a = RateOf(m.levels[i - 1], skill);
            const levels::Rate* b = RateOf(m.levels[i], skill);
            // Only neighbours that both have the rate are joined, so missing data breaks the curve
            // and is not bridged.
            if (a && b)
                c.ThickLine(x(i - 1), y(a->rate), x(i), y(b->rate));
        }
    };
    line("strong", kStrong);
    line("casual", kCasual);
    // Markers follow the slot width within limits: a step of 16.5 gives 11, a step of 5 gives 6.
    const float mark = std::clamp(step * 0.9f, 6.0f, 11.0f);
    for (size_t i = 0; i < n; ++i) {
        const levels::Rate* r = RateOf(m.levels[i], "casual");
        // Without a casual rate the markers still need a height, so they take the greedy win rate.
        const double at = r ? r->rate : m.levels[i].greedyWinRate;
        // Rests sit above the point and peaks below it, so a level flagged as both shows both
        // marks.
        if (m.levels[i].rest)
            c.Triangle(x(i), y(at) - mark - 3, mark, true, kRest);
        if (m.levels[i].peak)
            c.Triangle(x(i), y(at) + mark + 3, mark, false, kPeak);
    }

    c.Color(kAxis);
    SDL_RenderDrawLine(c.renderer, kLeft, top, kLeft, top + plotH);
    SDL_RenderDrawLine(c.renderer, kLeft, top + plotH, kLeft + plotW, top + plotH);
    // Ticks at level 1 and every tickEvery levels, numbered every labelEvery.
    for (size_t level = 1; level <= n;
         level = level == 1 ? size_t(panel.tickEvery) : level + size_t(panel.tickEvery)) {
        // `level` counts from 1 and the array from 0. With tickEvery 25 the ticks fall on 1, 25,
        // 50, 75 and so on.
        const int px = int(x(level - 1));
        const bool labelled = level == 1 || level % size_t(panel.labelEvery) == 0;
        c.Color(kAxis);
        SDL_RenderDrawLine(c.renderer, px, top + plotH, px, top + plotH + (labelled ? 12 : 7));
        if (labelled)
            c.Text(std::to_string(level), px, top + plotH + 14, kAxis, Canvas::Align::Centre);
    }

    // The outline strip and, every nameEvery levels, the outline's name turned down the page.
    const int strip = top + plotH + 48;
    for (size_t i = 0; i < n; ++i) {
        // Both edges come from the same formula, so rounding does not add up along the strip. With
        // step 16.5 the first slot runs from 110 to 126 and the second from 126 to 143.
        const int x0 = kLeft + int(float(i) * step), x1 = kLeft + int(float(i + 1) * step);
        // Slots wider than 4 pixels give up one as a gap; the minimum of 1 keeps a level visible
        // when its slot rounds to nothing.
        c.Fill(x0, strip, std::max(1, x1 - x0 - (step > 4 ? 1 : 0)), 18,
               m.levels[i].drawn ? kDrawn : kGenerated);
    }
    c.Text(c.small, "level", kLeft - 14, top + plotH + 16, kAxis, Canvas::Align::Right);
    c.Text(c.small, "outline", kLeft - 14, strip - 3, kAxis, Canvas::Align::Right);
    for (size_t i = 0; i < n; i += size_t(panel.nameEvery)) {
        const int px = int(x(i));
        c.Color(kAxis);
        SDL_RenderDrawLine(c.renderer, px, strip + 18, px, strip + 24);
        // Turned 60 degrees so neighbouring names do not touch.
        c.Text(c.small, m.levels[i].name, px - 4, strip + 26, kInk, Canvas::Align::Left, 60);
    }
}

// Lays the entries out in a single row without wrapping, so a new entry must still fit within
// kWidth.
void Legend(Canvas& c, int top) {
    struct Item {
        Uint32 rgb;
        const char* label;
        int kind;  // 0 line, 1 band, 2 dashes, 3 up, 4 down, 5 block
    };
    const Item items[] = {{kCasual, "casual player", 0},
                          {kStrong, "strong player", 0},
                          {kCasual, "95 % interval", 1},
                          {kTarget, "casual target", 2},
                          {kRest, "rest", 3},
                          {kPeak, "peak", 4},
                          {kDrawn, "hand-drawn", 5},
                          {kGenerated, "generated", 5}};
    int lx = kLeft - 40;
    for (const Item& item : items) {
        const int mid = top + 14;
        switch (item.kind) {
            case 0:
                c.Color(item.rgb);
                c.ThickLine(float(lx), float(mid), float(lx + 34), float(mid));
                break;
            case 1:
                SDL_SetRenderDrawBlendMode(c.renderer, SDL_BLENDMODE_BLEND);
                // This swatch stands for both intervals and ignores item.rgb: casual fills all 34
                // pixels and strong goes over the right half, showing the blended overlap as in
                // the plot.
                c.Color(kCasual, 70);
                {
                    SDL_Rect r{lx, mid - 10, 34, 20};
                    SDL_RenderFillRect(c.renderer, &r);
                    c.Color(kStrong, 70);
                    r = {lx + 17, mid - 10, 17, 20};
                    SDL_RenderFillRect(c.renderer, &r);
                }
                SDL_SetRenderDrawBlendMode(c.renderer, SDL_BLENDMODE_NONE);
                break;
            case 2:
                // Draws dashes at 0, 12 and 24, each 7 long, the same rhythm as the target line in
                // the plot.
                for (int d = 0; d < 34; d += 12)
                    c.Fill(lx + d, mid - 1, 7, 3, item.rgb);
                break;
            case 3:
            case 4:
                c.Triangle(float(lx + 17), float(mid), 10, item.kind == 3, item.rgb);
                break;
            default:
                c.Fill(lx + 4, mid - 9, 26, 18, item.rgb);
        }
        c.Text(item.label, lx + 44, top, kInk);
        int w = 0, h = 0;
        // Measured in the font the label was drawn with, so the next entry starts 30 pixels after
        // this text ends.
        TTF_SizeUTF8(c.font, item.label, &w, &h);
        lx += 44 + w + 30;
    }
}

std::optional<levels::Manifest> Read(const std::string& dir, const char* mode, std::string& error) {
    auto m = levels::ReadManifest((std::filesystem::path(dir) / mode / "manifest.json").string(),
                                  &error);
    // A manifest without levels counts as absent, which Plot relies on. No message is set here, so
    // Report supplies its own when `error` is empty.
    if (m && m->levels.empty())
        return std::nullopt;
    return m;
}

}  // namespace

// Returns 2 for bad options, 1 when there are no adventure levels or drawing or saving fails, and
// 0 once the PNG is written.
int Report(const Args& args) {
    Options o(args, {"--levels", "-o"});
    const std::string dir = o.Text("--levels", "assets/levels");
    const std::string out = o.Text("-o", "docs/levels/curve.png");
    if (!o.Ok() || out.empty()) {
        std::cerr << "tiletray-levels: report [--levels DIR] [-o FILE.png]\n";
        return 2;
    }
    std::string error;
    const auto adventure = Read(dir, "adventure", error);
    if (!adventure) {
        std::cerr << (error.empty() ? dir + ": no adventure levels" : error) << "\n";
        return 1;
    }
    // Rank gets its own smaller panel when the pack has one.
    std::string rankError;
    // Rank is optional, so its error goes to a separate string and does not stop the report.
    const auto rank = Read(dir, "rank", rankError);

    const Panel main{
        200,
        560,
        25,
        50,
        10,
        "Adventure: " + std::to_string(adventure->levels.size()) + " levels, win rate on fresh deals"};
    const int mainBottom = main.top + main.height + kBelowPlot;
    const Panel second{mainBottom + 90,
                       260,
                       5,
                       5,
                       1,
                       rank ? "Rank: " + std::to_string(rank->levels.size()) + " levels" : ""};
    // kBelowPlot is 216, so the main panel ends at 200 + 560 + 216 = 976. The image is 996 high
    // alone, or 1066 + 260 + 216 + 20 = 1562 with rank.
    const int height = (rank ? second.top + second.height + kBelowPlot : mainBottom) + 20;

    if (TTF_Init() != 0) {
        std::cerr << "report: " << TTF_GetError() << "\n";
        return 1;
    }
    int status = 0;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, kWidth, height, 32, SDL_PIXELFORMAT_ARGB8888);
    Canvas canvas;
    // The software renderer draws straight into the surface, so no window is opened and the pixels
    // can be saved from it.
    canvas.renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    canvas.font = TTF_OpenFont(kFont, 26);
    canvas.small = TTF_OpenFont(kFont, 21);
    canvas.title = TTF_OpenFont(kFont, 32);
    if (!canvas.renderer || !canvas.font || !canvas.small || !canvas.title) {
        // If the renderer exists, a font must have failed, and the reason is then in TTF_GetError.
        std::cerr << "report: " << (canvas.renderer ? TTF_GetError() : SDL_GetError()) << "\n";
        status = 1;
    } else {
        canvas.Color(kPaper);
        SDL_RenderClear(canvas.renderer);
        canvas.Text(canvas.title,
                    "Difficulty curve: how often players who see what the screen shows win",
                    kWidth / 2, 18, kInk, Canvas::Align::Centre);
        Legend(canvas, 70);
        Plot(canvas, *adventure, main);
        if (rank)
            Plot(canvas, *rank, second);
        // Flushes queued drawing into the surface; it has to come before the save.
        SDL_RenderPresent(canvas.renderer);
        if (IMG_SavePNG(surface, out.c_str()) != 0) {
            std::cerr << out << ": " << IMG_GetError() << "\n";
            status = 1;
        } else {
            std::cout << out << ": " << adventure->levels.size() << " adventure levels"
                      << (rank ? ", " + std::to_string(rank->levels.size()) + " rank levels" : "")
                      << "\n";
        }
    }
    // Success and failure both end here, so any handle may be null. Fonts close before TTF_Quit,
    // and the renderer goes before the surface it draws on.
    for (TTF_Font* f : {canvas.font, canvas.small, canvas.title}) {
        if (f)
            TTF_CloseFont(f);
    }
    if (canvas.renderer)
        SDL_DestroyRenderer(canvas.renderer);
    if (surface)
        SDL_FreeSurface(surface);
    TTF_Quit();
    return status;
}

}  // namespace tools
