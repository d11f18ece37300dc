/*
 * Works out how large a level is shown and what share of the board area its cards fill.
 * MeasureScreenUse takes the scale from BoardScale, places each card through PlaceOnBoard, clips
 * it to the board and sums the union, so overlapping cards count once. Boxes are in layout units
 * around the board's centre.
 */
#include "levels/coverage.h"

#include <algorithm>

#include "levels/generator.h"

namespace levels {
namespace {

struct Box {
    double x0, y0, x1, y1;
};

// Boxes that do not meet give an inverted result, with x1 below x0 or y1 below y0. Area reads that
// as empty.
Box Clip(const Box& b, const Box& to) {
    return {std::max(b.x0, to.x0), std::max(b.y0, to.y0), std::min(b.x1, to.x1),
            std::min(b.y1, to.y1)};
}

double Area(const Box& b) {
    // Both sides are tested on their own, because two negative sides, say -2 and -3, would
    // multiply to an area of 6.
    return b.x1 > b.x0 && b.y1 > b.y0 ? (b.x1 - b.x0) * (b.y1 - b.y0) : 0.0;
}

// The area of the union of boxes, on the grid of their edges.
double UnionArea(const std::vector<Box>& boxes) {
    // The edges of all boxes cut the plane into cells that are each wholly covered or wholly free.
    // Boxes 0..2 and 1..3 wide, both 0..2 high, give xs {0, 1, 2, 3} and ys {0, 2}: three cells of
    // 2, so 6 and not 8.
    std::vector<double> xs, ys;
    for (const Box& b : boxes) {
        if (Area(b) <= 0)
            continue;
        xs.insert(xs.end(), {b.x0, b.x1});
        ys.insert(ys.end(), {b.y0, b.y1});
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    if (xs.size() < 2 || ys.size() < 2)
        return 0;
    const size_t w = xs.size() - 1, h = ys.size() - 1;
    std::vector<char> covered(w * h, 0);
    for (const Box& b : boxes) {
        // The same boxes have to be skipped as in the first pass, since the edges of an empty box
        // are not in the grid.
        if (Area(b) <= 0)
            continue;
        // Each edge was put into the list unchanged, so lower_bound finds it exactly; i0 to i1 is
        // the half-open range of columns the box covers.
        const size_t i0 = size_t(std::lower_bound(xs.begin(), xs.end(), b.x0) - xs.begin());
        const size_t i1 = size_t(std::lower_bound(xs.begin(), xs.end(), b.x1) - xs.begin());
        const size_t j0 = size_t(std::lower_bound(ys.begin(), ys.end(), b.y0) - ys.begin());
        const size_t j1 = size_t(std::lower_bound(ys.begin(), ys.end(), b.y1) - ys.begin());
        for (size_t j = j0; j < j1; ++j)
            std::fill(covered.begin() + long(j * w + i0), covered.begin() + long(j * w + i1), 1);
    }
    double total = 0;
    for (size_t j = 0; j < h; ++j) {
        for (size_t i = 0; i < w; ++i) {
            if (covered[j * w + i])
                total += (xs[i + 1] - xs[i]) * (ys[j + 1] - ys[j]);
        }
    }
    return total;
}

}  // namespace

// The game's rule (GameController::BoardScale), in layout units instead of canvas units.
float BoardScale(const BoardArea& area, float a, float b) {
    // The comparisons are strict, so an extent equal to the area falls through to a later branch.
    if (a < area.width && b < area.height)
        return 1.0f;
    if (b < area.height)
        return area.width / a;
    // Only the height decides here, so the width may stay beyond the area: with the default area,
    // 850 x 770 gets 761.9 / 770 = 0.989 and is shown about 841 wide, past 793.7 but within the
    // screen's 857.1.
    if (b > area.height && a < area.screenWidth)
        return area.height / b;
    return std::min(area.width / a, area.height / b);
}

game::LevelPoint PlaceOnBoard(const game::LevelAsset& level, float scale,
                              game::LevelPoint position) {
    // The game moves a shrunk board by its rectangle's centre times the scale.
    const game::LevelPoint c = scale != 1.0f ? level.rect.Center() : game::LevelPoint{0, 0};
    return {(position.x - c.x) * scale, (position.y - c.y) * scale};
}

ScreenUse MeasureScreenUse(const game::LevelAsset& level, const BoardArea& area) {
    ScreenUse use;
    const game::LevelRect& r = level.rect;
    // The level's rectangle spans card centres, so half a card on each side, one whole card in
    // all, is added for the full extent.
    use.scale = BoardScale(area, r.width + kCardWidth, r.height + kCardHeight);
    const double s = use.scale;
    const auto placed = [&](float x, float y, double halfW, double halfH) {
        const game::LevelPoint p = PlaceOnBoard(level, use.scale, {x, y});
        return Box{p.x - s * halfW, p.y - s * halfH, p.x + s * halfW, p.y + s * halfH};
    };
    const Box board{-area.width / 2.0, -area.height / 2.0, area.width / 2.0, area.height / 2.0};
    const double boardArea = Area(board);
    // An area without size would divide by zero; the shares stay 0 while the scale is still
    // reported.
    if (boardArea <= 0)
        return use;
    std::vector<Box> cards;
    cards.reserve(level.Nodes.size());
    for (const game::NodeRef& node : level.Nodes) {
        cards.push_back(
            Clip(placed(node->Position.x, node->Position.y, kCardWidth / 2.0, kCardHeight / 2.0),
                 board));
    }
    use.covered = UnionArea(cards) / boardArea;
    // Without cards the box would still be one card in size, from the card added to the extent, so
    // an empty level keeps 0.
    if (!level.Nodes.empty()) {
        const game::LevelPoint m = r.Center();
        use.box = Area(Clip(placed(m.x, m.y, (r.width + kCardWidth) / 2.0,
                                   (r.height + kCardHeight) / 2.0),
                            board)) /
                  boardArea;
    }
    return use;
}

// Takes its values by copy because it sorts them; {9, 1, 4, 2} gives (2 + 4) / 2 = 3.
double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace levels
