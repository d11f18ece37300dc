/*
 * Builds a level's kinds in whole triples, then puts them in random order with the caller's random
 * source.
 */
#include "rules/deal.h"

namespace rules {

std::vector<int> DealKindsInOrder(int cardCount, int kindCount) {
    std::vector<int> kinds;
    if (cardCount <= 0 || kindCount <= 0)
        return kinds;
    const int triples = cardCount / 3;
    const int passes = triples / kindCount;
    kinds.reserve(size_t(triples) * 3);
    for (int pass = 0; pass < passes; ++pass) {
        for (int kind = 0; kind < kindCount; ++kind)
            kinds.insert(kinds.end(), 3, kind);
    }
    // With 30 cards and 4 kinds, 10 triples make 2 passes, so kinds 0 and 1 get a third triple.
    for (int kind = 0; kind < triples - passes * kindCount; ++kind)
        kinds.insert(kinds.end(), 3, kind);
    return kinds;
}

std::vector<int> DealKinds(int cardCount, int kindCount, Random& random) {
    std::vector<int> kinds = DealKindsInOrder(cardCount, kindCount);
    random.OrderByKeys(kinds);
    return kinds;
}

}  // namespace rules
