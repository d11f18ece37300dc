/*
 * Converts a level's linked nodes into the id-based pile of the rules, and measures how deeply a
 * pile's cards are stacked. Both functions use card ids as vector indices, so ids must run from 0
 * to the card count less one.
 */
#include "levels/board.h"

#include <algorithm>

namespace levels {

rules::Pile PileOf(const game::LevelAsset& level) {
    const size_t n = level.Nodes.size();
    std::vector<std::vector<int>> children(n);
    std::vector<int> parentCount(n);
    for (size_t i = 0; i < n; ++i) {
        // Children are stored under the node's position in `Nodes` but name each other by Id, so
        // the two have to agree.
        const game::Node& node = *level.Nodes[i];
        parentCount[i] = node.ParentCount;
        children[i].reserve(node.Childrens.size());
        for (const game::NodeRef& child : node.Childrens)
            children[i].push_back(child->Id);
    }
    std::vector<int> roots;
    for (const game::NodeRef& free : level.Root.Childrens)
        roots.push_back(free->Id);
    return rules::Pile(children, std::move(parentCount), std::move(roots));
}

BoardShape MeasureShape(const rules::Pile& pile) {
    BoardShape shape;
    const int n = pile.CardCount();
    shape.cards = n;
    shape.freeAtStart = int(pile.Roots().size());
    // Cards come after everything they lie on, so walking ids downwards sees coverers first.
    std::vector<int> depth(size_t(n), 1);
    // above[c][a] is true when card a lies over card c, directly or through others. Flags, unlike
    // a running count, count a card once even when several chains lead to it.
    std::vector<std::vector<bool>> above(size_t(n), std::vector<bool>(size_t(n), false));
    for (int i = n - 1; i >= 0; --i) {
        shape.layers = std::max(shape.layers, depth[size_t(i)]);
        for (int child : pile.Children(i)) {
            // By the time a card is visited its depth is final. With card 2 on 1 and 1 on 0 the
            // depths are 1, 2 and 3 from the top, so `layers` is 3 and `deepestStack` is 2.
            depth[size_t(child)] = std::max(depth[size_t(child)], depth[size_t(i)] + 1);
            above[size_t(child)][size_t(i)] = true;
            // Card i's own set is complete by now, so the child inherits everything that lies over
            // i as well as i itself.
            for (int j = 0; j < n; ++j) {
                if (above[size_t(i)][size_t(j)])
                    above[size_t(child)][size_t(j)] = true;
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        shape.deepestStack =
            std::max(shape.deepestStack,
                     int(std::count(above[size_t(i)].begin(), above[size_t(i)].end(), true)));
    }
    return shape;
}

}  // namespace levels
