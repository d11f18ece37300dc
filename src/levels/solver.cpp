#include "levels/solver.h"

#include <algorithm>
#include <array>

#include "rules/random.h"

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
        if ((count + 1) * 2 > slots.size())
            Grow();
        Fix(key);
        Place(key);
    }

private:
    std::vector<Key> slots;
    size_t count = 0;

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

class Search {
public:
    Search(const Board& board, const std::vector<int>& kinds, const SolveOptions& options)
        : board(board), kinds(kinds), options(options) {
        const int n = board.CardCount();
        remaining = board.parentCount;
        freePos.assign(size_t(n), -1);
        for (int id : board.roots)
            AddFree(id);
        int kindCount = 0;
        for (int k : kinds)
            kindCount = std::max(kindCount, k + 1);
        tray.assign(size_t(kindCount), 0);
        // Fixed keys, so node counts repeat from run to run.
        rules::Random keys(0x5eed1e5ULL);
        zobrist.resize(size_t(n));
        for (Key& z : zobrist)
            z = {keys.Next(), keys.Next()};
    }

    SolveResult Run() {
        SolveResult result;
        const bool won = Dfs();
        result.nodes = nodes;
        result.outcome = won ? Outcome::Win : (aborted ? Outcome::Unknown : Outcome::Loss);
        if (won)
            result.line = line;
        return result;
    }

private:
    const Board& board;
    const std::vector<int>& kinds;
    SolveOptions options;
    std::vector<int> remaining;
    std::vector<int> freeList;
    std::vector<int> freePos;
    std::vector<uint8_t> tray;
    std::vector<Key> zobrist;
    std::vector<int> line;
    std::vector<int> removedAt;
    StateSet failed;
    Key hash;
    int trayTotal = 0;
    int removed = 0;
    int64_t nodes = 0;
    bool aborted = false;

    void AddFree(int id) {
        freePos[size_t(id)] = int(freeList.size());
        freeList.push_back(id);
    }

    void Apply(int card) {
        const int at = freePos[size_t(card)];
        removedAt.push_back(at);
        const int last = freeList.back();
        freeList[size_t(at)] = last;
        freePos[size_t(last)] = at;
        freeList.pop_back();
        freePos[size_t(card)] = -1;
        ++removed;
        hash.a ^= zobrist[size_t(card)].a;
        hash.b ^= zobrist[size_t(card)].b;
        uint8_t& t = tray[size_t(kinds[size_t(card)])];
        if (t == 2) {
            t = 0;
            trayTotal -= 2;
        } else {
            ++t;
            ++trayTotal;
        }
        for (int child : board.children[size_t(card)]) {
            if (--remaining[size_t(child)] == 0)
                AddFree(child);
        }
    }

    // Exactly reverses Apply, free-list order included, so the search is repeatable.
    void Undo(int card) {
        const auto& children = board.children[size_t(card)];
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            if (remaining[size_t(*it)]++ == 0) {
                freePos[size_t(freeList.back())] = -1;
                freeList.pop_back();
            }
        }
        uint8_t& t = tray[size_t(kinds[size_t(card)])];
        if (t == 0) {
            t = 2;
            trayTotal += 2;
        } else {
            --t;
            --trayTotal;
        }
        --removed;
        hash.a ^= zobrist[size_t(card)].a;
        hash.b ^= zobrist[size_t(card)].b;
        const int at = removedAt.back();
        removedAt.pop_back();
        if (at == int(freeList.size())) {
            AddFree(card);
        } else {
            const int moved = freeList[size_t(at)];
            AddFree(moved);
            freeList[size_t(at)] = card;
            freePos[size_t(card)] = at;
        }
    }

    void Moves(std::vector<Move>& moves) const {
        moves.clear();
        // Free cards of one kind that cover nothing are interchangeable: try one of them.
        uint64_t childlessSeen = 0;
        for (int card : freeList) {
            const int kind = kinds[size_t(card)];
            const int t = tray[size_t(kind)];
            if (t < 2 && trayTotal + 1 >= options.capacity)
                continue;
            const auto& children = board.children[size_t(card)];
            if (children.empty() && kind < 64) {
                const uint64_t bit = uint64_t(1) << kind;
                if (childlessSeen & bit)
                    continue;
                childlessSeen |= bit;
            }
            int frees = 0;
            for (int child : children)
                frees += remaining[size_t(child)] == 1;
            moves.push_back({card, t == 2 ? 0 : (t == 1 ? 1 : 2), frees});
        }
        std::sort(moves.begin(), moves.end(), [](const Move& x, const Move& y) {
            if (x.rank != y.rank)
                return x.rank < y.rank;
            if (x.frees != y.frees)
                return x.frees > y.frees;
            return x.card > y.card;
        });
    }

    bool Dfs() {
        if (removed == board.CardCount())
            return true;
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
            line.push_back(m.card);
            if (Dfs())
                return true;
            line.pop_back();
            Undo(m.card);
            if (aborted)
                return false;
        }
        failed.Insert(hash);
        return false;
    }
};

}  // namespace

SolveResult SolveDeal(const Board& board, const std::vector<int>& kinds,
                      const SolveOptions& options) {
    return Search(board, kinds, options).Run();
}

int SmallestWinningCapacity(const Board& board, const std::vector<int>& kinds, int maxCapacity,
                            int64_t nodeLimit, int64_t* nodes) {
    for (int capacity = 3; capacity <= maxCapacity; ++capacity) {
        const SolveResult r = SolveDeal(board, kinds, {capacity, nodeLimit});
        if (nodes)
            *nodes += r.nodes;
        if (r.outcome == Outcome::Win)
            return capacity;
        if (r.outcome == Outcome::Unknown)
            return 0;
    }
    return 0;
}

bool LineWins(const Board& board, const std::vector<int>& kinds, const std::vector<int>& line,
              int capacity) {
    const int n = board.CardCount();
    if (int(line.size()) != n)
        return false;
    std::vector<int> remaining = board.parentCount;
    std::vector<bool> taken(size_t(n), false);
    std::vector<int> tray;
    for (int card : line) {
        if (card < 0 || card >= n || taken[size_t(card)] || remaining[size_t(card)] != 0) {
            return false;
        }
        taken[size_t(card)] = true;
        for (int child : board.children[size_t(card)])
            --remaining[size_t(child)];
        const int kind = kinds[size_t(card)];
        if (std::count(tray.begin(), tray.end(), kind) == 2) {
            std::erase(tray, kind);
        } else {
            tray.push_back(kind);
            if (int(tray.size()) >= capacity)
                return false;
        }
    }
    return tray.empty();
}

}  // namespace levels
