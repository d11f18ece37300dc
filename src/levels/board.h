#pragma once

#include <vector>

#include "gameplay/level_asset.h"

namespace levels {

// A level's covering graph as flat arrays, for fast play-outs by the solver and the greedy player.
struct Board {
    // children[i]: the ids card i lies on.
    std::vector<std::vector<int>> children;
    // parentCount[i]: the number of cards lying on card i at the start.
    std::vector<int> parentCount;
    // The cards free at the start.
    std::vector<int> roots;

    int CardCount() const { return int(parentCount.size()); }
    static Board FromLevel(const game::LevelAsset& level);
};

// Figures of a pile's shape.
struct BoardShape {
    int cards = 0;
    // Longest chain of cards lying on each other.
    int layers = 0;
    int freeAtStart = 0;
    // The most cards that must leave the board before one card can be tapped.
    int deepestStack = 0;
};

BoardShape MeasureShape(const Board& board);

}  // namespace levels
