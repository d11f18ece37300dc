#pragma once

#include "levels/level_asset.h"
#include "rules/pile.h"

namespace levels {

// A level's covering graph as the rules play it.
rules::Pile PileOf(const game::LevelAsset& level);

// Figures of a pile's shape.
struct BoardShape {
    int cards = 0;
    // Longest chain of cards lying on each other.
    int layers = 0;
    int freeAtStart = 0;
    // The most cards that must leave the board before one card can be tapped.
    int deepestStack = 0;
};

BoardShape MeasureShape(const rules::Pile& pile);

}  // namespace levels
