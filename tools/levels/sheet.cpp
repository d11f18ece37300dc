/*
 * Compiles the layout files of a folder and draws them as a grid of thumbnails in one PNG. Sheet
 * first collects the layouts that compile, because their number decides the image size, and then
 * DrawLayout paints one cell for each. A file that yields no layout is skipped but makes the exit
 * status 1, even if the sheet is written.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <iostream>
#include <string>

#include "commands.h"
#include "levels/board.h"
#include "levels/coverage.h"
#include "levels/generator.h"
#include "levels/layout_text.h"

namespace tools {
namespace {

// Each layout as the board area shows it, at this many pixels per layout unit.
constexpr double kThumbScale = 0.3;
// The most columns a sheet gets. A cell is the thumbnail plus kLabel below it for the caption and
// kGap as spacing; kTitle is kept free above the first row.
constexpr int kColumns = 6;
constexpr int kGap = 18;
constexpr int kLabel = 44;
constexpr int kTitle = 56;
const char* kSheetFont = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";

// Layers from the bottom; a sixth layer and above take the last colour.
const Uint32 kLayerFill[] = {0xb9a6ea, 0xf2c27d, 0x8fd0a8, 0xf29b9b, 0x93bdf0, 0xf7e08a};
// Must have as many entries as kLayerFill, since the index is limited by the size of that array
// alone.
const Uint32 kLayerEdge[] = {0x5d4a96, 0x9a6a22, 0x2f7a50, 0x9a3a3a, 0x2f5f9a, 0x8f7a20};

void SetColor(SDL_Renderer* r, Uint32 rgb) {
    SDL_SetRenderDrawColor(r, Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb), 255);
}

// Here x is the middle of the text and y its top.
void DrawText(SDL_Renderer* r, TTF_Font* font, const std::string& text, int x, int y, Uint32 rgb) {
    SDL_Surface* s = TTF_RenderUTF8_Blended(
        font, text.c_str(), SDL_Color{Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb), 255});
    if (!s)
        return;
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
    SDL_Rect at{x - s->w / 2, y, s->w, s->h};
    SDL_RenderCopy(r, t, nullptr, &at);
    SDL_DestroyTexture(t);
    SDL_FreeSurface(s);
}

// `left` and `top` are the corner of the board area; the caption goes below it, outside the
// board's height.
void DrawLayout(SDL_Renderer* r, TTF_Font* font, const levels::Layout& layout, int left, int top) {
    const levels::BoardArea area;
    const int w = int(area.width * kThumbScale), h = int(area.height * kThumbScale);
    SetColor(r, 0xdfeaf7);
    SDL_Rect board{left, top, w, h};
    SDL_RenderFillRect(r, &board);
    SetColor(r, 0xa9bcd3);
    SDL_RenderDrawRect(r, &board);
    const game::LevelAsset& level = layout.level;
    const levels::ScreenUse use = levels::MeasureScreenUse(level);
    // Card sizes need both scales. Positions are multiplied by kThumbScale alone, because
    // PlaceOnBoard is already given use.scale.
    const double k = kThumbScale * use.scale;
    for (const game::NodeRef& node : level.Nodes) {
        // Layers count from 1 and are looked up by node id: layer 3 uses colour index 2, layer 9
        // is held at 5.
        const size_t l = std::min<size_t>(size_t(layout.cardLayer[size_t(node->Id)] - 1),
                                          std::size(kLayerFill) - 1);
        const game::LevelPoint at = levels::PlaceOnBoard(level, use.scale, node->Position);
        // Placed positions are measured from the board's centre with y upwards, hence the minus
        // for y below. Taking off half a card turns the card's centre into its top-left corner.
        const double x = left + w / 2.0 + at.x * kThumbScale - levels::kCardWidth / 2 * k;
        const double y = top + h / 2.0 - at.y * kThumbScale - levels::kCardHeight / 2 * k;
        // Adding 0.5 before the cast rounds to the nearest pixel, so 12.6 becomes 13 and not 12.
        SDL_Rect card{int(x + 0.5), int(y + 0.5), int(levels::kCardWidth * k + 0.5),
                      int(levels::kCardHeight * k + 0.5)};
        SetColor(r, kLayerFill[l]);
        SDL_RenderFillRect(r, &card);
        SetColor(r, kLayerEdge[l]);
        SDL_RenderDrawRect(r, &card);
    }
    // Falls back to the name when there is no title. `covered` is a fraction, so 0.837 is shown as
    // 84%.
    const std::string label = (layout.title.empty() ? layout.name : layout.title) + "  " +
                              std::to_string(level.Nodes.size()) + " cards, " +
                              std::to_string(int(use.covered * 100 + 0.5)) + "%";
    DrawText(r, font, label, left + w / 2, top + h + 8, 0x3a2e24);
}

}  // namespace

int Sheet(const Args& args) {
    Options o(args, {"--layouts", "-o"});
    const std::string folder = o.Text("--layouts", "assets/layouts");
    const std::string out = o.Text("-o", "");
    if (!o.Ok() || out.empty() || !o.Positional().empty()) {
        std::cerr << "tiletray-levels: sheet needs -o FILE.png\n";
        return 2;
    }
    std::vector<levels::Layout> layouts;
    int status = 0;
    for (const std::string& file : levels::LayoutFiles(folder)) {
        levels::LayoutResult r = levels::CompileLayoutFile(file);
        // Errors are printed whether or not a layout came out; only a missing layout changes the
        // status.
        for (const levels::LayoutError& e : r.errors)
            std::cerr << e.Text() << "\n";
        if (r.layout)
            layouts.push_back(std::move(*r.layout));
        else
            status = 1;
    }
    if (layouts.empty()) {
        std::cerr << folder << ": no layout compiled\n";
        return 1;
    }
    const levels::BoardArea area;
    const int cellW = int(area.width * kThumbScale) + kGap;
    const int cellH = int(area.height * kThumbScale) + kLabel + kGap;
    // Fewer than six layouts make a narrower sheet. The empty case has returned above, so the
    // divisions by `columns` never meet zero.
    const int columns = std::min(kColumns, int(layouts.size()));
    // Rounds up, so a part-filled row counts: 14 layouts in 6 columns give 19 / 6 = 3 rows.
    const int rows = (int(layouts.size()) + columns - 1) / columns;
    // Each cell ends in a gap, so one more kGap makes the left margin; the bottom margin is the
    // last row's own gap.
    const int width = columns * cellW + kGap, height = kTitle + rows * cellH;
    if (TTF_Init() != 0) {
        std::cerr << "sheet: " << TTF_GetError() << "\n";
        return 1;
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    TTF_Font* font = TTF_OpenFont(kSheetFont, 15);
    TTF_Font* titleFont = TTF_OpenFont(kSheetFont, 24);
    if (!renderer || !font || !titleFont) {
        // With both fonts open the renderer or surface must have failed, so the message comes from
        // SDL.
        std::cerr << "sheet: " << (font && titleFont ? SDL_GetError() : TTF_GetError()) << "\n";
        status = 1;
    } else {
        SetColor(renderer, 0xfff8ef);
        SDL_RenderClear(renderer);
        DrawText(renderer, titleFont,
                 std::to_string(layouts.size()) +
                     " hand-drawn layouts on the board area at scale 1 (colour: layer)",
                 width / 2, 14, 0x3a2e24);
        for (size_t i = 0; i < layouts.size(); ++i) {
            // Fills row by row: with 6 columns, index 8 goes to column 2, row 1, both counted from
            // 0.
            DrawLayout(renderer, font, layouts[i], kGap + int(i % size_t(columns)) * cellW,
                       kTitle + int(i / size_t(columns)) * cellH);
        }
        // Queued drawing must reach the surface before it is saved.
        SDL_RenderPresent(renderer);
        if (IMG_SavePNG(surface, out.c_str()) != 0) {
            std::cerr << out << ": " << IMG_GetError() << "\n";
            status = 1;
        } else {
            std::cout << out << ": " << layouts.size() << " layouts\n";
        }
    }
    // Reached after a failed setup too, so each handle is tested. The renderer is destroyed before
    // its surface, and fonts close before TTF_Quit.
    if (titleFont)
        TTF_CloseFont(titleFont);
    if (font)
        TTF_CloseFont(font);
    if (renderer)
        SDL_DestroyRenderer(renderer);
    if (surface)
        SDL_FreeSurface(surface);
    TTF_Quit();
    return status;
}

}  // namespace tools
