#pragma once

#include <vector>

#include "levels/level_asset.h"

namespace levels {

// The board area of the game screen, in layout units at board scale 1.
//
// The game lays its canvas out 1080 units wide and, on the 9:16 portrait screen it is made for,
// 1920 high. The board area is that canvas less 40 units on either side, 400 at the top (the
// HUD) and 560 at the bottom (tray and booster buttons): 1000 x 960 canvas units. Cards are drawn
// at 1.26 times their layout size, so the area holds 1000 / 1.26 x 960 / 1.26 = 793.7 x 761.9
// layout units: 7.9 card widths by 6.9 card heights, nearly square rather than tall. A pile whose
// full extent (card centres plus half a card all round) is smaller in both directions is shown
// at scale 1, its cards as large as the tray's; a larger one is shrunk until it fits, by the
// rule of BoardScale below. A taller screen only adds height to the area.
inline constexpr float kCanvasWidth = 1080.0f;
inline constexpr float kCanvasHeight = 1920.0f;
inline constexpr float kBoardInsetSide = 40.0f;
inline constexpr float kBoardInsetTop = 400.0f;
inline constexpr float kBoardInsetBottom = 560.0f;
inline constexpr float kCardShownScale = 1.26f;
inline constexpr float kBoardAreaWidth = (kCanvasWidth - 2 * kBoardInsetSide) / kCardShownScale;
inline constexpr float kBoardAreaHeight =
    (kCanvasHeight - kBoardInsetTop - kBoardInsetBottom) / kCardShownScale;

struct BoardArea {
    float width = kBoardAreaWidth;
    float height = kBoardAreaHeight;
    // The screen's width, which a tall pile may use past the area's sides.
    float screenWidth = kCanvasWidth / kCardShownScale;
};

// The game's board scale for a pile of full extent a x b in an area: 1 when it fits, else the
// share that fits it (a tall pile narrower than the screen may overhang the area's sides).
float BoardScale(const BoardArea& area, float a, float b);

struct ScreenUse {
    // The board scale the game gives the level.
    float scale = 1;
    // Shares of the board area: covered by the union of the cards, and taken by the box around
    // the pile's full extent, both as the game places the level and cut to the area.
    double covered = 0;
    double box = 0;
};

// Where the game shows a point of the level at board scale `scale`: relative to the board area's
// centre, in layout units at scale 1, y up. A shrunk pile is centred on the area by its
// rectangle; one at scale 1 stays where its positions put it.
game::LevelPoint PlaceOnBoard(const game::LevelAsset& level, float scale,
                              game::LevelPoint position);

// How much of the board area the level's cards fill, placed as the game places them.
ScreenUse MeasureScreenUse(const game::LevelAsset& level, const BoardArea& area = {});

// The median of `values` (the mean of the middle two for an even count); 0 when empty.
double Median(std::vector<double> values);

}  // namespace levels
