/*
 * Searches a deal depth first for an order of taps that empties the board before the tray fills,
 * and builds on that to find the smallest tray that still wins. Search plays a move, recurses and
 * takes it back on failure, remembering failed states so that another order leading to the same
 * state stops at once. A node limit ends a long search with Unknown, which proves neither a win
 * nor a loss. The tray size search repeats this for different sizes, while SlotsNeeded and
 * LineWins replay a given line.
 */
#include "levels/solver.h"

#include <algorithm>
#include <array>

#include "rules/board.h"
#include "rules/random.h"
#include "rules/tray.h"

namespace levels {
namespace {

struct Key {
    uint64_t a = 0;
    uint64_t b = 0;
    bool operator==(const Key&) const = default;
};

// Open addressing over 128-bit state hashes; a zero first half marks an empty slot.
class StateSet {
public:
    // The slot count must stay a power of two, since the probes wrap with a bit mask.
    StateSet() : slots(1u << 12) {}

    bool Contains(Key key) const {
        Fix(key);
        for (size_t i = key.a & (slots.size() - 1);; i = (i + 1) & (slots.size() - 1)) {
            if (slots[i].a == 0)
                return false;
            if (slots[i] == key)
                return true;
        }
    }

    void Insert(Key key) {
        // Keeps the table at most half full, so a probe always meets an empty slot and ends. The
        // first 4096 slots take 2048 keys, and the next one doubles them.
        if ((count + 1) * 2 > slots.size())
            Grow();
        Fix(key);
        Place(key);
    }

private:
    std::vector<Key> slots;
    size_t count = 0;

    // Moves a zero first half to 1 so the key does not look like an empty slot. The untouched deal
    // needs this: its hash is 0, 0 and is stored as 1, 0.
    static void Fix(Key& key) {
        if (key.a == 0)
            key.a = 1;
    }

    void Place(Key key) {
        for (size_t i = key.a & (slots.size() - 1);; i = (i + 1) & (slots.size() - 1)) {
            if (slots[i].a == 0) {
                slots[i] = key;
                ++count;
                return;
            }
            if (slots[i] == key)
                return;
        }
    }

    void Grow() {
        std::vector<Key> old(slots.size() * 2);
        old.swap(slots);
        // Place counts each key again as it finds its slot under the wider mask.
        count = 0;
        for (const Key& k : old) {
            if (k.a != 0)
                Place(k);
        }
    }
};

struct Move {
    int card;
    int rank;  // 0 completes a triple, 1 makes a pair, 2 starts a kind
    int frees;
};

// The search plays on the rules' own board and tray, taking moves back exactly.
class Search {
public:
    Search(const rules::Pile& pile, const std::vector<int>& kinds, const SolveOptions& options)
        : board(pile, kinds), tray(options.capacity), options(options) {
        const int n = pile.CardCount();
        // Fixed keys, so node counts repeat from run to run.
        rules::Random keys(0x5eed1e5ULL);
        zobrist.resize(size_t(n));
        for (Key& z : zobrist)
            z = {keys.Next(), keys.Next()};
        taken.reserve(size_t(n));
        placed.reserve(size_t(n));
    }

    SolveResult Run() {
        SolveResult result;
        const bool won = Dfs();
        result.nodes = nodes;
        result.outcome = won ? Outcome::Win : (aborted ? Outcome::Unknown : Outcome::Loss);
        if (won) {
            for (const rules::Board::Taken& t : taken)
                result.line.push_back(t.card);
        }
        return result;
    }

private:
    rules::Board board;
    rules::Tray tray;
    SolveOptions options;
    std::vector<Key> zobrist;
    std::vector<rules::Board::Taken> taken;
    std::vector<rules::Placement> placed;
    StateSet failed;
    Key hash;
    int64_t nodes = 0;
    bool aborted = false;

    // The kind is read and placed before the card leaves the board. XOR makes the hash depend on
    // which cards are gone, not on their order, and applying it again in Undo restores the old
    // value.
    void Apply(int card) {
        placed.push_back(tray.Place(card, board.KindOf(card)));
        taken.push_back(board.Take(card));
        hash.a ^= zobrist[size_t(card)].a;
        hash.b ^= zobrist[size_t(card)].b;
    }

    // Moves must be taken back last first; `taken` and `placed` grow and shrink together, so their
    // last entries belong to the same move.
    void Undo() {
        const int card = taken.back().card;
        board.Untake(taken.back());
        taken.pop_back();
        tray.Unplace(placed.back());
        placed.pop_back();
        hash.a ^= zobrist[size_t(card)].a;
        hash.b ^= zobrist[size_t(card)].b;
    }

    void Moves(std::vector<Move>& moves) const {
        moves.clear();
        // Free cards of one kind that cover nothing are interchangeable: try one of them.
        uint64_t childlessSeen = 0;
        const rules::Pile& pile = board.GetPile();
        for (int card : board.FreeCards()) {
            const int kind = board.KindOf(card);
            const int t = tray.CountOf(kind);
            // A card that does not clear must leave room in the tray.
            if (t < 2 && tray.Size() + 1 >= tray.Capacity())
                continue;
            // Kinds from 64 up do not fit the bit mask and are simply all tried, which costs nodes
            // but not correctness.
            if (pile.Children(card).empty() && kind < 64) {
                const uint64_t bit = uint64_t(1) << kind;
                if (childlessSeen & bit)
                    continue;
                childlessSeen |= bit;
            }
            moves.push_back({card, t == 2 ? 0 : (t == 1 ? 1 : 2), board.FreesIfTaken(card)});
        }
        // Clears come first, then pairs, then the taps that free the most. The card id settles
        // ties, so the order, and with it the node count, is the same on each run.
        std::sort(moves.begin(), moves.end(), [](const Move& x, const Move& y) {
            if (x.rank != y.rank)
                return x.rank < y.rank;
            if (x.frees != y.frees)
                return x.frees > y.frees;
            return x.card > y.card;
        });
    }

    bool Dfs() {
        if (board.Empty())
            return true;
        // Counted before the lookup, so reaching a known failed state also uses up the limit.
        if (++nodes > options.nodeLimit) {
            aborted = true;
            return false;
        }
        if (failed.Contains(hash))
            return false;
        std::vector<Move> moves;
        Moves(moves);
        for (const Move& m : moves) {
            Apply(m.card);
            // A win returns without undoing, which leaves the whole winning line in `taken` for
            // Run to copy.
            if (Dfs())
                return true;
            Undo();
            if (aborted)
                return false;
        }
        // Reached only when each move was tried to the end. An aborted search returns earlier,
        // since its state has not been proven lost.
        failed.Insert(hash);
        return false;
    }
};

}  // namespace

SolveResult SolveDeal(const rules::Pile& pile, const std::vector<int>& kinds,
                      const SolveOptions& options) {
    return Search(pile, kinds, options).Run();
}

// A tray of fewer slots never wins: the second card of a kind would fill it.
constexpr int kFewestSlots = 3;

CapacitySearch SmallestWinningCapacity(const rules::Pile& pile, const std::vector<int>& kinds,
                                       int maxCapacity, int64_t nodeLimit,
                                       const std::vector<int>& line) {
    CapacitySearch found;
    const auto solve = [&](int capacity) {
        SolveResult r = SolveDeal(pile, kinds, {capacity, nodeLimit});
        found.nodes += r.nodes;
        return r;
    };
    if (maxCapacity < kFewestSlots)
        return found;
    // A given line is taken as a winning one, which spares the search at the largest size.
    if (!line.empty()) {
        found.capacity = std::max(kFewestSlots, SlotsNeeded(pile, kinds, line));
    } else {
        const SolveResult r = solve(maxCapacity);
        if (r.outcome == Outcome::Loss)
            return found;
        if (r.outcome == Outcome::Win)
            found.capacity = SlotsNeeded(pile, kinds, r.line);
    }
    // Down from the fewest found; a win lowers it, a loss settles it.
    int below = found.capacity ? found.capacity - 1 : maxCapacity;
    if (!found.capacity)
        --below;  // the largest ran out of states already
    // After a win, the next size tried is one below what its line needs: if 6 slots win with a
    // line that needs 4, the next try is 3. A loss rules out the smaller sizes too, as fewer slots
    // cannot help.
    for (; below >= kFewestSlots; --below) {
        const SolveResult r = solve(below);
        if (r.outcome == Outcome::Unknown)
            break;
        if (r.outcome == Outcome::Loss) {
            found.lowest = below + 1;
            return found;
        }
        found.capacity = SlotsNeeded(pile, kinds, r.line);
        below = found.capacity;
    }
    if (below < kFewestSlots) {
        found.lowest = kFewestSlots;
        return found;
    }
    // `below` ran out of states: prove what can be proven from the bottom.
    found.lowest = kFewestSlots;
    // Each loss from the bottom raises the proven lower bound. If a search gives up, `lowest` and
    // `capacity` stay apart and the answer lies between them; a win closes the gap, as the smaller
    // sizes have already lost.
    for (int capacity = kFewestSlots; capacity < below; ++capacity) {
        const SolveResult r = solve(capacity);
        if (r.outcome == Outcome::Unknown)
            return found;
        if (r.outcome == Outcome::Win) {
            found.capacity = capacity;
            return found;
        }
        found.lowest = capacity + 1;
    }
    return found;
}

int SlotsNeeded(const rules::Pile& pile, const std::vector<int>& kinds,
                const std::vector<int>& line) {
    rules::Board board(pile, kinds);
    // The largest tray is used so that the peak can be measured. The size is read after a triple
    // has cleared, and one slot is added because a full tray loses: a peak of 4 cards needs 5
    // slots.
    rules::Tray tray(rules::Tray::kMaxSlots);
    int most = 0;
    for (int card : line) {
        tray.Place(card, board.KindOf(card));
        board.Take(card);
        most = std::max(most, tray.Size());
    }
    return std::max(kFewestSlots, most + 1);
}

// Unlike SlotsNeeded, this checks the line as it replays it: the length, the range of each id, and
// that the card is free when its turn comes.
bool LineWins(const rules::Pile& pile, const std::vector<int>& kinds, const std::vector<int>& line,
              int capacity) {
    const int n = pile.CardCount();
    if (int(line.size()) != n)
        return false;
    rules::Board board(pile, kinds);
    rules::Tray tray(capacity);
    for (int card : line) {
        if (card < 0 || card >= n || !board.IsFree(card))
            return false;
        const rules::Placement placed = tray.Place(card, board.KindOf(card));
        board.Take(card);
        if (placed.full)
            return false;
    }
    // Cards left over in the tray, from a kind not dealt in threes, mean no win even though the
    // board is empty.
    return tray.Empty();
}

}  // namespace levels
