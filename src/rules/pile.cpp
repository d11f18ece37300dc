/*
 * Packs a pile's child lists into one array of ids with offsets, unchecked, and tests separately
 * that lists, covering counts and free cards agree, which Replay asks for before it builds a Game.
 */
#include "rules/pile.h"

namespace rules {

Pile::Pile(const std::vector<std::vector<int>>& children, std::vector<int> parentCount,
           std::vector<int> roots)
    : parentCount_(std::move(parentCount)), roots_(std::move(roots)) {
    childBegin_.reserve(children.size() + 1);
    // childBegin_ already holds a 0, so the end pushed after list i is also the start of list i +
    // 1: lists {1, 2}, {} and {0} give offsets 0, 2, 2, 3.
    for (const std::vector<int>& list : children) {
        childIds_.insert(childIds_.end(), list.begin(), list.end());
        childBegin_.push_back(int(childIds_.size()));
    }
    // A pile given fewer child lists than cards has no children for the rest.
    while (childBegin_.size() < parentCount_.size() + 1)
        childBegin_.push_back(int(childIds_.size()));
}

std::string Pile::Check() const {
    const int n = CardCount();
    if (n % 3 != 0)
        return std::to_string(n) + " cards are not whole triples";
    if (int(childBegin_.size()) != n + 1)
        return "more child lists than cards";
    std::vector<int> listed(size_t(n), 0);
    // The range test comes first because the id then indexes `listed`.
    for (int id : childIds_) {
        if (id < 0 || id >= n)
            return "card " + std::to_string(id) + " lies outside the pile";
        ++listed[size_t(id)];
    }
    for (int i = 0; i < n; ++i) {
        if (listed[size_t(i)] != parentCount_[size_t(i)]) {
            return "card " + std::to_string(i) + " counts " +
                   std::to_string(parentCount_[size_t(i)]) + " cards on it but " +
                   std::to_string(listed[size_t(i)]) + " list it";
        }
    }
    std::vector<bool> root(size_t(n), false);
    for (int id : roots_) {
        if (id < 0 || id >= n || root[size_t(id)] || parentCount_[size_t(id)] != 0)
            return "free card " + std::to_string(id) + " is out of range, covered or listed twice";
        root[size_t(id)] = true;
    }
    // With the loop above, this makes the roots exactly the cards with a count of 0.
    for (int i = 0; i < n; ++i) {
        if (parentCount_[size_t(i)] == 0 && !root[size_t(i)])
            return "card " + std::to_string(i) + " lies free but is not among the free cards";
    }
    return {};
}

}  // namespace rules
