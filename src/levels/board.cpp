#include "levels/board.h"

#include <algorithm>

namespace levels {

Board Board::FromLevel(const game::LevelAsset& level) {
    Board board;
    const size_t n = level.Nodes.size();
    board.children.resize(n);
    board.parentCount.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const game::Node& node = *level.Nodes[i];
        board.parentCount[i] = node.ParentCount;
        board.children[i].reserve(node.Childrens.size());
        for (const game::NodeRef& child : node.Childrens)
            board.children[i].push_back(child->Id);
    }
    for (const game::NodeRef& free : level.Root.Childrens)
        board.roots.push_back(free->Id);
    return board;
}

BoardShape MeasureShape(const Board& board) {
    BoardShape shape;
    const int n = board.CardCount();
    shape.cards = n;
    shape.freeAtStart = int(board.roots.size());
    // Cards come after everything they lie on, so walking ids downwards sees coverers first.
    std::vector<int> depth(size_t(n), 1);
    std::vector<std::vector<bool>> above(size_t(n), std::vector<bool>(size_t(n), false));
    for (int i = n - 1; i >= 0; --i) {
        shape.layers = std::max(shape.layers, depth[i]);
        for (int child : board.children[i]) {
            depth[child] = std::max(depth[child], depth[i] + 1);
            above[child][i] = true;
            for (int j = 0; j < n; ++j) {
                if (above[i][j])
                    above[child][j] = true;
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        shape.deepestStack =
            std::max(shape.deepestStack, int(std::count(above[i].begin(), above[i].end(), true)));
    }
    return shape;
}

}  // namespace levels
