/*
 * Works out from card positions alone which cards overlap and which parts of each card the later
 * ones cover. The constructor does this once: for each card it gathers the overlapping later
 * cards, cuts the card's rectangle into cells along their edges and stores one bit mask per
 * covering card. Hidden then only has to join the masks of the cards still on the board. The lists
 * are stored flat, with begin arrays marking where each card's run starts.
 */
#include "levels/sight.h"

#include <cmath>

namespace levels {
namespace {

// Layout units below which two edges are one: positions are authored on a grid of half cards.
constexpr float kEdgeSlack = 0.01f;

// The distinct values of `edges` within [from, to], both ends included, in order.
std::vector<float> Cuts(std::vector<float> edges, float from, float to) {
    std::vector<float> cuts{from, to};
    for (float e : edges) {
        // Edges on or outside the card's own border are dropped, so they add no sliver cells.
        if (e > from + kEdgeSlack && e < to - kEdgeSlack)
            cuts.push_back(e);
    }
    std::sort(cuts.begin(), cuts.end());
    std::vector<float> distinct;
    for (float c : cuts) {
        if (distinct.empty() || c - distinct.back() > kEdgeSlack)
            distinct.push_back(c);
    }
    return distinct;
}

std::vector<game::LevelPoint> Positions(const game::LevelAsset& level) {
    std::vector<game::LevelPoint> positions;
    positions.reserve(level.Nodes.size());
    for (const game::NodeRef& node : level.Nodes)
        positions.push_back(node->Position);
    return positions;
}

}  // namespace

Sight::Sight(const game::LevelAsset& level) : Sight(Positions(level)) {}

Sight::Sight(std::span<const game::LevelPoint> positions, float cardWidth, float cardHeight) {
    const size_t n = positions.size();
    // The slack keeps cards that merely touch from counting as overlapping when rounding brings
    // them a hair closer.
    const auto overlaps = [&](size_t a, size_t b) {
        return std::abs(positions[a].x - positions[b].x) < cardWidth - kEdgeSlack &&
               std::abs(positions[a].y - positions[b].y) < cardHeight - kEdgeSlack;
    };
    std::vector<std::vector<int>> under(n);
    overBegin_.reserve(n + 1);
    maskBegin_.reserve(n);
    wordsOf_.reserve(n);
    cellsOf_.reserve(n);
    hiddenAtStart_.reserve(n);
    std::vector<float> xs, ys;
    for (size_t i = 0; i < n; ++i) {
        const size_t firstOver = overIds_.size();
        xs.clear();
        ys.clear();
        // Only later cards can be drawn over card i, so each pair is tested once and recorded in
        // both directions, which leaves both lists in ascending order.
        for (size_t j = i + 1; j < n; ++j) {
            if (!overlaps(i, j))
                continue;
            overIds_.push_back(int(j));
            under[j].push_back(int(i));
            xs.push_back(positions[j].x - cardWidth / 2);
            xs.push_back(positions[j].x + cardWidth / 2);
            ys.push_back(positions[j].y - cardHeight / 2);
            ys.push_back(positions[j].y + cardHeight / 2);
        }
        overBegin_.push_back(int(overIds_.size()));
        const game::LevelPoint p = positions[i];
        // A single covering card half a width to the right gives three x cuts and two y cuts, so
        // two cells. It covers the right one, and its mask is binary 10; a second card half a
        // width to the left adds 01, and together they hide the card.
        const std::vector<float> cutX = Cuts(xs, p.x - cardWidth / 2, p.x + cardWidth / 2);
        const std::vector<float> cutY = Cuts(ys, p.y - cardHeight / 2, p.y + cardHeight / 2);
        const int columns = int(cutX.size()) - 1;
        const int cells = columns * (int(cutY.size()) - 1);
        const int words = (cells + 63) / 64;
        maskBegin_.push_back(int(masks_.size()));
        wordsOf_.push_back(words);
        cellsOf_.push_back(cells);
        for (size_t o = firstOver; o < overIds_.size(); ++o) {
            const game::LevelPoint q = positions[size_t(overIds_[o])];
            const size_t at = masks_.size();
            // The masks are appended in the order of the over list, because Hidden finds the mask
            // of the j-th covering card by its position j.
            masks_.resize(at + size_t(words), 0);
            // A cell is under the card when its middle is: the card's edges are among the cuts.
            for (int cell = 0; cell < cells; ++cell) {
                const int cx = cell % columns, cy = cell / columns;
                const float mx = (cutX[size_t(cx)] + cutX[size_t(cx) + 1]) / 2;
                const float my = (cutY[size_t(cy)] + cutY[size_t(cy) + 1]) / 2;
                if (std::abs(mx - q.x) < cardWidth / 2 && std::abs(my - q.y) < cardHeight / 2)
                    masks_[at + size_t(cell / 64)] |= uint64_t(1) << (cell % 64);
            }
        }
    }
    underBegin_.reserve(n + 1);
    for (const std::vector<int>& list : under) {
        underIds_.insert(underIds_.end(), list.begin(), list.end());
        underBegin_.push_back(int(underIds_.size()));
    }
    // Hidden reads the over lists and masks, so this pass comes after they are filled. The
    // constant answer stands for a board with no card taken.
    for (size_t i = 0; i < n; ++i)
        hiddenAtStart_.push_back(Hidden(int(i), [](int) { return true; }) ? 1 : 0);
}

double Sight::HiddenShareAtStart() const {
    const int n = CardCount();
    // An empty pile would otherwise divide zero by zero.
    if (n == 0)
        return 0;
    int hidden = 0;
    for (uint8_t h : hiddenAtStart_)
        hidden += h;
    return double(hidden) / n;
}

}  // namespace levels
