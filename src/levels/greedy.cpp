#include "levels/greedy.h"

#include <algorithm>

namespace levels {
namespace {

int InTray(std::span<const int> trayKinds, int kind) {
    return int(std::count(trayKinds.begin(), trayKinds.end(), kind));
}

}  // namespace

int ChooseGreedyCard(std::span<const FreeCard> freeCards, std::span<const int> trayKinds) {
    int best = -1;
    int bestRank = 0;
    int bestFrees = 0;
    for (const FreeCard& card : freeCards) {
        const int same = InTray(trayKinds, card.kind);
        const int rank = same >= 2 ? 0 : (same == 1 ? 1 : 2);
        const bool better = best < 0 || rank < bestRank ||
                            (rank == bestRank && (card.frees > bestFrees ||
                                                  (card.frees == bestFrees && card.id > best)));
        if (better) {
            best = card.id;
            bestRank = rank;
            bestFrees = card.frees;
        }
    }
    return best;
}

int ChooseGreedyCard(const game::Node& root, std::span<const int> kindById,
                     std::span<const int> trayKinds) {
    std::vector<FreeCard> cards;
    cards.reserve(root.Childrens.size());
    for (const game::NodeRef& node : root.Childrens) {
        int frees = 0;
        for (const game::NodeRef& child : node->Childrens)
            frees += child->ParentCount <= 1;
        cards.push_back({node->Id, kindById[size_t(node->Id)], frees});
    }
    return ChooseGreedyCard(cards, trayKinds);
}

bool PlayGreedy(const Board& board, const std::vector<int>& kinds, int capacity) {
    const int n = board.CardCount();
    std::vector<int> remaining = board.parentCount;
    std::vector<int> freeCards = board.roots;
    std::vector<int> tray;
    std::vector<FreeCard> view;
    for (int taken = 0; taken < n; ++taken) {
        view.clear();
        for (int id : freeCards) {
            int frees = 0;
            for (int child : board.children[size_t(id)])
                frees += remaining[size_t(child)] == 1;
            view.push_back({id, kinds[size_t(id)], frees});
        }
        const int card = ChooseGreedyCard(view, tray);
        if (card < 0)
            return false;
        std::erase(freeCards, card);
        for (int child : board.children[size_t(card)]) {
            if (--remaining[size_t(child)] == 0)
                freeCards.push_back(child);
        }
        const int kind = kinds[size_t(card)];
        if (InTray(tray, kind) == 2) {
            std::erase(tray, kind);
        } else {
            tray.push_back(kind);
            if (int(tray.size()) >= capacity)
                return false;
        }
    }
    return true;
}

}  // namespace levels
