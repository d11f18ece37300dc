#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "levels/generator.h"
#include "levels/level_asset.h"

namespace levels {

// What the screen shows of a pile's faces. The game draws every card's picture, a blocked card's
// only dimmed, and a later card over an earlier one; so a card's face shows while any part of its
// rectangle is not under cards drawn over it that are still on the board. A card that is
// fully covered shows nothing but the backs of the cards on it.
class Sight {
public:
    Sight() = default;
    // Card i's centre is positions[i]; cards are drawn in index order.
    explicit Sight(std::span<const game::LevelPoint> positions, float cardWidth = kCardWidth,
                   float cardHeight = kCardHeight);
    explicit Sight(const game::LevelAsset& level);

    int CardCount() const { return int(overBegin_.size()) - 1; }
    // The cards drawn over `card` that overlap it.
    std::span<const int> Over(int card) const { return Slice(overIds_, overBegin_, card); }
    // The cards `card` is drawn over and overlaps.
    std::span<const int> Under(int card) const { return Slice(underIds_, underBegin_, card); }
    // Whether the cards of Over(card) for which onBoard(id) holds cover `card` whole.
    template <typename OnBoard>
    bool Hidden(int card, OnBoard&& onBoard) const;
    // Whether `card` is covered whole with every card still on the board.
    bool HiddenAtStart(int card) const { return hiddenAtStart_[size_t(card)] != 0; }
    // The share of cards covered whole at the start.
    double HiddenShareAtStart() const;

private:
    static std::span<const int> Slice(const std::vector<int>& ids, const std::vector<int>& begin,
                                      int card) {
        const size_t from = size_t(begin[size_t(card)]);
        return {ids.data() + from, size_t(begin[size_t(card) + 1]) - from};
    }

    // Each card's rectangle is cut into cells by the edges of the cards over it; maskBegin_[i]
    // is where the masks of its over-cards start, one run of wordsOf_[i] words each, and a bit
    // is set for every cell that over-card covers.
    std::vector<int> overBegin_{0};
    std::vector<int> overIds_;
    std::vector<int> underBegin_{0};
    std::vector<int> underIds_;
    std::vector<int> maskBegin_;
    std::vector<int> wordsOf_;
    std::vector<int> cellsOf_;
    std::vector<uint64_t> masks_;
    std::vector<uint8_t> hiddenAtStart_;
};

template <typename OnBoard>
bool Sight::Hidden(int card, OnBoard&& onBoard) const {
    const std::span<const int> over = Over(card);
    const int words = wordsOf_[size_t(card)];
    const int cells = cellsOf_[size_t(card)];
    if (over.empty() || cells == 0)
        return false;
    const uint64_t* mask = masks_.data() + maskBegin_[size_t(card)];
    // Word by word: a word left with an uncovered cell ends the check.
    for (int w = 0; w < words; ++w) {
        const int bits = std::min(64, cells - 64 * w);
        const uint64_t all = bits == 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1;
        uint64_t covered = 0;
        for (size_t j = 0; j < over.size() && covered != all; ++j) {
            if (onBoard(over[j]))
                covered |= mask[j * size_t(words) + size_t(w)];
        }
        if (covered != all)
            return false;
    }
    return true;
}

}  // namespace levels
