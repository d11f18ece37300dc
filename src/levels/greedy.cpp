/*
 * Picks the next card for a simple player and plays whole deals with that choice. Both overloads
 * make one pass over the free cards, keeping the best by tray rank, cards freed and id; one works
 * on plain lists, the other on a live board and tray. PlayGreedy repeats the live choice until the
 * board empties, the tray fills or no card is free.
 */
#include "levels/greedy.h"

#include <algorithm>

namespace levels {
namespace {

// 0 completes a triple, 1 makes a pair, 2 starts a kind.
int Rank(int inTray) {
    return inTray >= 2 ? 0 : (inTray == 1 ? 1 : 2);
}

// A negative best means nothing is chosen yet, so card ids must not be negative. With equal rank
// and frees, id 7 beats id 4 in whatever order the two arrive.
bool Better(int rank, int frees, int id, int bestRank, int bestFrees, int best) {
    return best < 0 || rank < bestRank ||
           (rank == bestRank && (frees > bestFrees || (frees == bestFrees && id > best)));
}

}  // namespace

int ChooseGreedyCard(std::span<const FreeCard> freeCards, std::span<const int> trayKinds) {
    int best = -1;
    int bestRank = 0;
    int bestFrees = 0;
    for (const FreeCard& card : freeCards) {
        const int rank = Rank(int(std::count(trayKinds.begin(), trayKinds.end(), card.kind)));
        if (Better(rank, card.frees, card.id, bestRank, bestFrees, best)) {
            best = card.id;
            bestRank = rank;
            bestFrees = card.frees;
        }
    }
    return best;
}

int ChooseGreedyCard(const rules::Board& board, const rules::Tray& tray) {
    int best = -1;
    int bestRank = 0;
    int bestFrees = 0;
    for (int card : board.FreeCards()) {
        const int rank = Rank(tray.CountOf(board.KindOf(card)));
        const int frees = board.FreesIfTaken(card);
        if (Better(rank, frees, card, bestRank, bestFrees, best)) {
            best = card;
            bestRank = rank;
            bestFrees = frees;
        }
    }
    return best;
}

bool PlayGreedy(const rules::Pile& pile, const std::vector<int>& kinds, int capacity) {
    rules::Board board(pile, kinds);
    rules::Tray tray(capacity);
    while (!board.Empty()) {
        const int card = ChooseGreedyCard(board, tray);
        if (card < 0)
            return false;
        const rules::Placement placed = tray.Place(card, board.KindOf(card));
        board.Take(card);
        if (placed.full)
            return false;
    }
    return true;
}

}  // namespace levels
