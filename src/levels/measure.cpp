/*
 * Estimates how hard a level is by dealing it many times and playing the deals with a greedy
 * player and, if asked, a solver. The deals are drawn up front on one thread, worker threads then
 * fill one result slot per deal, and the totals are added up after they have joined.
 */
#include "levels/measure.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "levels/greedy.h"
#include "levels/solver.h"
#include "rules/deal.h"

namespace levels {

int Measurement::MedianSlotPeak() const {
    // Zeros are dropped, and an even count takes the upper middle value: 3, 4, 5, 6 gives index 2,
    // so 5.
    std::vector<int> decided;
    for (int p : slotPeaks) {
        if (p > 0)
            decided.push_back(p);
    }
    if (decided.empty())
        return 0;
    std::sort(decided.begin(), decided.end());
    return decided[decided.size() / 2];
}

Measurement MeasureLevel(const rules::Pile& pile, const MeasureOptions& options) {
    const auto start = std::chrono::steady_clock::now();
    rules::Random random(options.seed);
    // Drawing from the shared random source inside the workers would make the deals depend on
    // thread timing.
    std::vector<std::vector<int>> deals;
    for (int d = 0; d < options.deals; ++d) {
        deals.push_back(rules::DealKinds(pile.CardCount(), options.kinds, random));
    }
    struct Outcome {
        levels::Outcome solved = levels::Outcome::Unknown;
        bool greedy = false;
        int peak = 0;
        bool peakUndecided = false;
        bool peakSearched = false;
        int64_t nodes = 0;
    };
    std::vector<Outcome> outcomes(deals.size());
    // Handing out indexes atomically gives each deal to one thread, so the slots, sized
    // beforehand, need no lock.
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t d = next++; d < deals.size(); d = next++) {
            Outcome& o = outcomes[d];
            o.greedy = PlayGreedy(pile, deals[d], options.capacity);
            if (!options.solve)
                continue;
            const SolveResult r = SolveDeal(pile, deals[d], {options.capacity, options.nodeLimit});
            o.solved = r.outcome;
            o.nodes = r.nodes;
            if (int(d) < options.slotPeakDeals && r.outcome == levels::Outcome::Win) {
                const CapacitySearch c = SmallestWinningCapacity(pile, deals[d], options.capacity,
                                                                 options.nodeLimit, r.line);
                o.nodes += c.nodes;
                o.peak = c.capacity;
                o.peakUndecided = !c.Decided();
                o.peakSearched = true;
            }
        }
    };
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread works too; with one thread the pool stays empty.
    for (int t = 1; t < options.threads; ++t)
        pool.emplace_back(work);
    work();
    for (auto& t : pool)
        t.join();

    Measurement m;
    m.deals = int(deals.size());
    for (const Outcome& o : outcomes) {
        m.wins += o.solved == levels::Outcome::Win;
        m.unknowns += options.solve && o.solved == levels::Outcome::Unknown;
        m.greedyWins += o.greedy;
        m.nodes += o.nodes;
        if (o.peak > 0)
            m.slotPeaks.push_back(o.peak);
        m.slotUndecided += o.peakUndecided;
        m.slotSearched += o.peakSearched;
    }
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return m;
}

}  // namespace levels
