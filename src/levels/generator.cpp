/*
 * Builds a level from a named shape: stacked layers of cards on a grid, trimmed to the wanted
 * count and then linked into a graph of which card lies on which. GenerateLevel checks the
 * options, gets layers from PictureLayers or DrawnLayers, lets Trim take the surplus off the top
 * and hands the rest to AssembleLayers. Layers run from bottom to top, in cells of half a card, so
 * a card covers 2 x 2 cells. Equal options give equal levels, as the seed is the only source of
 * chance.
 */
#include "levels/generator.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <set>

#include "levels/shapes.h"
#include "rules/random.h"

namespace levels {
namespace {

using Cell = GridCell;
using Layer = GridLayer;

// Bounds the option, and also stops growth when only a card count is given.
constexpr int kMaxLayers = 24;

// The column becomes x and the row y, so y grows downwards. Rows may differ in length, and
// anything but 'X' is empty.
std::set<Cell> ArtCells(const std::vector<std::string>& art) {
    std::set<Cell> cells;
    for (size_t r = 0; r < art.size(); ++r) {
        for (size_t c = 0; c < art[r].size(); ++c) {
            if (art[r][c] == 'X')
                cells.insert({int(c), int(r)});
        }
    }
    return cells;
}

// Keeps the cells that have all four direct neighbours. It tests against the untouched input, so
// exactly one rim goes each time: a 5 x 5 block becomes 3 x 3, then a single cell.
std::set<Cell> Wear(const std::set<Cell>& cells) {
    std::set<Cell> kept;
    for (const Cell& c : cells) {
        if (cells.count({c.x - 1, c.y}) && cells.count({c.x + 1, c.y}) &&
            cells.count({c.x, c.y - 1}) && cells.count({c.x, c.y + 1})) {
            kept.insert(c);
        }
    }
    return kept;
}

// Layer l of a picture shape: cards at the layer's offset wherever every picture cell beneath is
// still there, so no card hangs over empty board.
Layer GrownLayer(const Shape& shape, const std::set<Cell>& picture, int l) {
    // The bottom layer is never shifted and the later ones cycle through the offsets: with two
    // offsets, layers 1 and 3 both use the first. A picture shape that grows past its bottom layer
    // therefore needs at least one offset.
    const GridOffset o =
        l == 0 ? GridOffset{0, 0} : shape.offsets[size_t(l - 1) % shape.offsets.size()];
    Layer layer;
    for (const Cell& c : picture) {
        bool covered = true;
        // An offset of 1 is half a card, so the card rests on two neighbouring cells along that
        // axis; with 1 on both axes all four cells must be there.
        for (int dx = 0; dx <= o.x && covered; ++dx) {
            for (int dy = 0; dy <= o.y && covered; ++dy) {
                covered = picture.count({c.x + dx, c.y + dy}) > 0;
            }
        }
        if (covered)
            layer.push_back({2 * c.x + o.x, 2 * c.y + o.y});
    }
    return layer;
}

std::vector<Layer> PictureLayers(const Shape& shape, int cards, int maxLayers) {
    std::vector<Layer> layers;
    std::set<Cell> picture = ArtCells(shape.art);
    int total = 0;
    for (int l = 0; l < maxLayers; ++l) {
        // The wear adds up, because the worn picture replaces the old one. With wearEvery 2 a rim
        // goes before layers 2, 4 and so on, and never before the bottom one.
        if (l > 0 && shape.wearEvery > 0 && l % shape.wearEvery == 0)
            picture = Wear(picture);
        Layer layer = GrownLayer(shape, picture, l);
        if (layer.empty())
            break;
        total += int(layer.size());
        layers.push_back(std::move(layer));
        // Stops after the first layer that reaches the count, so the total may be too high; Trim
        // removes the difference. With `cards` at 0 only `maxLayers` or an empty layer ends the
        // growth.
        if (cards > 0 && total >= cards)
            break;
    }
    return layers;
}

std::vector<Layer> DrawnLayers(const Shape& shape) {
    std::vector<Layer> layers;
    for (const auto& art : shape.layers) {
        Layer layer;
        // Drawn layers are already in half-card cells, so unlike picture cells they are not
        // doubled.
        for (const Cell& c : ArtCells(art))
            layer.push_back(c);
        layers.push_back(std::move(layer));
    }
    return layers;
}

// Takes `excess` cards off the top layers, in mirror pairs where it can so the picture stays
// even; the seed chooses which.
void Trim(std::vector<Layer>& layers, int excess, uint64_t seed) {
    rules::Random random(seed);
    while (excess > 0 && !layers.empty()) {
        Layer& top = layers.back();
        // Layers no larger than the excess go whole: with 10 to remove and layers of 9 and 6 on
        // top, the 6 go first and then 4 of the 9.
        if (int(top.size()) <= excess) {
            excess -= int(top.size());
            layers.pop_back();
            continue;
        }
        int minX = std::numeric_limits<int>::max();
        int maxX = std::numeric_limits<int>::min();
        for (const Cell& c : top) {
            minX = std::min(minX, c.x);
            maxX = std::max(maxX, c.x);
        }
        std::vector<std::vector<Cell>> groups;
        std::set<Cell> grouped;
        // The binary search below needs sorted cells, and a fixed order before the shuffle makes
        // the outcome depend on the seed alone.
        std::sort(top.begin(), top.end());
        for (const Cell& c : top) {
            if (grouped.count(c))
                continue;
            // Mirrored about the middle of this layer's own extent: between 0 and 6, x = 2 pairs
            // with 4. A card at x = 3 is its own mirror and stands alone, as does one whose
            // partner is absent.
            const Cell mirror{minX + maxX - c.x, c.y};
            grouped.insert(c);
            if (!(mirror == c) && std::binary_search(top.begin(), top.end(), mirror) &&
                !grouped.count(mirror)) {
                grouped.insert(mirror);
                groups.push_back({c, mirror});
            } else {
                groups.push_back({c});
            }
        }
        // Shuffled before the partition below, which has to be stable to keep this random order
        // among the singles and among the pairs.
        random.OrderByKeys(groups);
        // Singles go first when the count is odd, so pairs stay whole.
        std::stable_partition(groups.begin(), groups.end(),
                              [&](const auto& g) { return excess % 2 == 1 && g.size() == 1; });
        std::set<Cell> drop;
        for (const auto& g : groups) {
            if (excess == 0)
                break;
            // One card is left to take but the group is a pair, so the pair is split: removing 3
            // from pairs alone takes one pair and half of the next.
            if (int(g.size()) > excess) {
                drop.insert(g[0]);
                --excess;
            } else {
                drop.insert(g.begin(), g.end());
                excess -= int(g.size());
            }
        }
        // The layer held more cards than the excess, so the groups were enough to bring it to 0
        // and the outer loop ends with cards still here.
        std::erase_if(top, [&](const Cell& c) { return drop.count(c) > 0; });
    }
}

bool Overlap(const Cell& a, const Cell& b) {
    // Cards are two cells wide and high, so at a distance of 2 they only touch edges.
    return std::abs(a.x - b.x) < 2 && std::abs(a.y - b.y) < 2;
}

int CountCards(const std::vector<Layer>& layers) {
    int total = 0;
    for (const Layer& l : layers)
        total += int(l.size());
    return total;
}

}  // namespace

// Gives cards their ids layer by layer from the bottom, row by row within a layer, and links each
// to the cards it lies on directly. A card's children therefore always have lower ids than the
// card itself, which MeasureShape depends on. Needs at least one card.
game::LevelAsset AssembleLayers(std::vector<GridLayer> layers) {
    struct Placed {
        Cell cell;
        int layer;
    };
    std::vector<Placed> placed;
    for (size_t l = 0; l < layers.size(); ++l) {
        std::sort(layers[l].begin(), layers[l].end(),
                  [](const Cell& a, const Cell& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
        for (const Cell& c : layers[l])
            placed.push_back({c, int(l)});
    }
    int minX = std::numeric_limits<int>::max(), maxX = std::numeric_limits<int>::min();
    int minY = minX, maxY = maxX;
    for (const Placed& p : placed) {
        minX = std::min(minX, p.cell.x);
        maxX = std::max(maxX, p.cell.x);
        minY = std::min(minY, p.cell.y);
        maxY = std::max(maxY, p.cell.y);
    }
    const float halfW = kCardWidth / 2, halfH = kCardHeight / 2;
    const float centreX = float(minX + maxX) / 2, centreY = float(minY + maxY) / 2;
    game::LevelAsset level;
    // Spans the card centres only and is centred on the origin: cells 0 to 6 make a width of three
    // cards, from -1.5 to 1.5 card widths.
    level.rect = {-float(maxX - minX) * halfW / 2, -float(maxY - minY) * halfH / 2,
                  float(maxX - minX) * halfW, float(maxY - minY) * halfH};
    for (size_t i = 0; i < placed.size(); ++i) {
        auto node = std::make_shared<game::Node>();
        node->Id = int(i);
        // The layout's y grows upwards, the drawings' downwards.
        node->Position = {(float(placed[i].cell.x) - centreX) * halfW,
                          (centreY - float(placed[i].cell.y)) * halfH};
        level.Nodes.push_back(std::move(node));
    }
    // The cards at each cell, in id order, so a card's overlaps are found among its 9 cells.
    const int columns = maxX - minX + 1;
    std::vector<std::vector<int>> atCell(placed.size() ? size_t(columns * (maxY - minY + 1)) : 0);
    for (size_t i = 0; i < placed.size(); ++i)
        atCell[size_t((placed[i].cell.y - minY) * columns + placed[i].cell.x - minX)].push_back(
            int(i));
    // A card lies directly on an overlapped card of a lower layer unless it already lies on it
    // through cards in between: those links free nothing sooner or later, and a deep pile would
    // otherwise list its whole column below every card.
    std::vector<int> below;
    // reached[k] == i means card i already lies on card k through another card. Stamping with the
    // current id saves clearing the list for each card, and the initial -1 matches none.
    std::vector<int> reached(placed.size(), -1);
    std::vector<int> walk;
    for (size_t i = 0; i < placed.size(); ++i) {
        below.clear();
        const Cell& c = placed[i].cell;
        // Cards overlap only up to one cell apart, and the clamp keeps the window inside the grid,
        // where the index would otherwise run into a neighbouring row or out of the vector.
        for (int y = std::max(c.y - 1, minY); y <= std::min(c.y + 1, maxY); ++y) {
            for (int x = std::max(c.x - 1, minX); x <= std::min(c.x + 1, maxX); ++x) {
                for (int j : atCell[size_t((y - minY) * columns + x - minX)]) {
                    if (size_t(j) < i && placed[size_t(j)].layer < placed[i].layer &&
                        Overlap(c, placed[size_t(j)].cell))
                        below.push_back(j);
                }
            }
        }
        // Higher cards first: one can only lie on a lower one through cards drawn between them.
        std::sort(below.begin(), below.end(), std::greater<>());
        // The walk can ignore anything below the lowest candidate, since ids only fall on the way
        // down and no candidate could follow.
        const int lowest = below.empty() ? 0 : below.back();
        auto& children = level.Nodes[i]->Childrens;
        for (int j : below) {
            // If card 2 overlaps 1 and 0, and 1 lies on 0, then 1 is linked first and its walk
            // marks 0, so 0 is skipped and card 2 lists only 1.
            if (reached[size_t(j)] == int(i))
                continue;
            children.push_back(level.Nodes[size_t(j)]);
            walk.assign(1, j);
            while (!walk.empty()) {
                const int k = walk.back();
                walk.pop_back();
                // These lists are already complete, because every card below was linked in an
                // earlier round of the outer loop.
                for (const game::NodeRef& under : level.Nodes[size_t(k)]->Childrens) {
                    if (under->Id >= lowest && reached[size_t(under->Id)] != int(i)) {
                        reached[size_t(under->Id)] = int(i);
                        walk.push_back(under->Id);
                    }
                }
            }
        }
        // Drawing order, as the file lists them.
        std::reverse(children.begin(), children.end());
        // Counts direct links only, matching the children lists: one for each card that lists this
        // one.
        for (const game::NodeRef& child : children)
            ++child->ParentCount;
    }
    level.Root.Id = -1;
    // Runs after all links are counted, as a card is free only if no later card was put on it. The
    // root's -1 cannot clash with a card's id.
    for (const auto& node : level.Nodes) {
        if (node->ParentCount == 0)
            level.Root.Childrens.push_back(node);
    }
    return level;
}

// Returns either a level or an `error` text, set before any level is built. A 0 for `cards` or
// `layers` means that the caller leaves that figure open.
GenerateResult GenerateLevel(const GenerateOptions& options) {
    GenerateResult result;
    const Shape* shape = FindShape(options.shape);
    if (!shape) {
        result.error = "unknown shape \"" + options.shape + "\"";
        return result;
    }
    if (options.cards < 0 || options.cards % 3 != 0) {
        result.error = std::to_string(options.cards) + " cards is not a multiple of 3";
        return result;
    }
    if (options.layers < 0 || options.layers > kMaxLayers) {
        result.error = "layers must be between 1 and " + std::to_string(kMaxLayers);
        return result;
    }
    std::vector<Layer> layers;
    if (!shape->layers.empty()) {
        layers = DrawnLayers(*shape);
        // Cutting the list short drops the upper layers and keeps the bottom ones.
        if (options.layers > 0 && options.layers < int(layers.size()))
            layers.resize(size_t(options.layers));
    } else {
        // A given layer count wins. Otherwise a card count may grow as far as the maximum to be
        // met, and with neither given the pile gets up to 3 layers.
        const int most = options.layers > 0 ? options.layers : (options.cards > 0 ? kMaxLayers : 3);
        layers = PictureLayers(*shape, options.cards, most);
    }
    const int held = CountCards(layers);
    // With no count asked for, what the layers hold is rounded down to a multiple of 3, so 50
    // cards become 48.
    const int cards = options.cards > 0 ? options.cards : held - held % 3;
    // The second test catches shapes with fewer than 3 cards when no count was asked for, where
    // rounding down leaves nothing. Past this point AssembleLayers is sure to get cards.
    if (held < cards || cards == 0) {
        result.error = "shape \"" + options.shape + "\" holds " + std::to_string(held) +
                       " cards in " + std::to_string(layers.size()) + " layers, not " +
                       std::to_string(cards);
        return result;
    }
    Trim(layers, held - cards, options.seed);
    result.level = AssembleLayers(std::move(layers));
    return result;
}

}  // namespace levels
