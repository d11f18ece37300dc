#pragma once

#include <span>
#include <string>
#include <vector>

namespace rules {

// A level's pile as the rules see it: what each card lies on, how many cards lie on each at the
// start, and which cards are free then. It never changes while a level is played.
class Pile {
public:
    Pile() = default;
    // children[i]: the cards card i lies on, directly; parentCount[i]: the cards listing card i
    // among theirs; roots: the cards nothing lies on, in the level's order.
    Pile(const std::vector<std::vector<int>>& children, std::vector<int> parentCount,
         std::vector<int> roots);

    int CardCount() const { return int(parentCount_.size()); }
    std::span<const int> Children(int card) const {
        const size_t from = size_t(childBegin_[size_t(card)]);
        return {childIds_.data() + from, size_t(childBegin_[size_t(card) + 1]) - from};
    }
    int ParentCount(int card) const { return parentCount_[size_t(card)]; }
    const std::vector<int>& ParentCounts() const { return parentCount_; }
    const std::vector<int>& Roots() const { return roots_; }

    // What makes the pile unplayable, empty when nothing does: a card number out of range, a
    // covering count that differs from the cards listing the card, a free card missing from the
    // roots or listed twice, a card count that is no multiple of three.
    std::string Check() const;

private:
    std::vector<int> childBegin_{0};
    std::vector<int> childIds_;
    std::vector<int> parentCount_;
    std::vector<int> roots_;
};

}  // namespace rules
