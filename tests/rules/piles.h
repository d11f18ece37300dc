#pragma once

#include <vector>

#include "rules/pile.h"

namespace rules {

// `count` cards lying side by side, all free.
inline Pile FlatPile(int count) {
    std::vector<int> roots;
    for (int i = 0; i < count; ++i)
        roots.push_back(i);
    return Pile(std::vector<std::vector<int>>(size_t(count)), std::vector<int>(size_t(count), 0),
                roots);
}

// Cards in columns, each card lying on the one below it; ids go column by column, bottom first.
inline Pile ColumnsPile(const std::vector<int>& heights) {
    std::vector<std::vector<int>> children;
    std::vector<int> parentCount;
    std::vector<int> roots;
    for (int h : heights) {
        const int base = int(parentCount.size());
        for (int i = 0; i < h; ++i) {
            children.push_back(i == 0 ? std::vector<int>{} : std::vector<int>{base + i - 1});
            parentCount.push_back(i == h - 1 ? 0 : 1);
        }
        roots.push_back(base + h - 1);
    }
    return Pile(children, parentCount, roots);
}

}  // namespace rules
