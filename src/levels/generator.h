#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "levels/level_asset.h"

namespace levels {

// Card size in layout units; piles are laid out on a grid of half cards.
inline constexpr float kCardWidth = 100.0f;
inline constexpr float kCardHeight = 110.0f;

struct GenerateOptions {
    std::string shape;
    uint64_t seed = 1;
    // 0 keeps every card the shape's layers hold, rounded down to a multiple of 3.
    int cards = 0;
    // 0 grows as many layers as the cards need.
    int layers = 0;
};

struct GenerateResult {
    std::optional<game::LevelAsset> level;
    std::string error;
};

// A card centre in half cards; y grows downwards, as layers are drawn.
struct GridCell {
    int x = 0;
    int y = 0;
    auto operator<=>(const GridCell&) const = default;
};
using GridLayer = std::vector<GridCell>;

// The level of a pile drawn as layers (bottom first) with no two cards of a layer overlapping: a
// card lies on the cards of lower layers whose rectangles it overlaps, listing only those it
// does not already lie on through cards in between. Ids follow the drawing order (bottom layer
// first, rows from the top), and the rectangle is the bounding box of the card centres, centred
// on the origin.
game::LevelAsset AssembleLayers(std::vector<GridLayer> layers);

// Builds a layered pile: a card lies on the cards of lower layers whose rectangles it overlaps,
// listing only those it does not already lie on through cards in between, so nothing is freed
// sooner or later than with every overlap listed. Ids follow the drawing order (bottom layer
// first, rows from the top), and the rectangle is the bounding box of the card centres, centred
// on the origin. Same options, same level.
GenerateResult GenerateLevel(const GenerateOptions& options);

}  // namespace levels
