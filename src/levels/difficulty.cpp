/*
 * Measures how hard a level is by playing and, if asked, solving a number of deals, then condenses
 * the outcomes into rates and slot figures. Workers draw deal numbers from a shared counter, and
 * each deal's random streams depend only on the seed and that number. Each result goes into the
 * deal's own entry, and the totals are added up after all workers have joined, which keeps the
 * figures independent of scheduling.
 */
#include "levels/difficulty.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "levels/board.h"
#include "levels/solver.h"
#include "rules/deal.h"

namespace levels {
namespace {

// Salts of the measure's two streams: the cards of a deal, and the players' slips and noise.
constexpr uint64_t kDealSalt = 0x6d65617375726564ULL;
constexpr uint64_t kPlaySalt = 0x706c61796572732eULL;

// Every step can be undone (an addition, xors with a right shift, multiplications by odd numbers),
// so different inputs never give the same output, while neighbouring ones end up far apart.
uint64_t Mix(uint64_t z) {
    z += 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

rules::Seed Salted(uint64_t salt, uint64_t seed, int deal) {
    // The inner Mix has to come before the deal number is added. With a plain xor of both, seed 1
    // with deal 2 and seed 2 with deal 1 would share a stream, as both give 3.
    return rules::Seed::FromNumber(Mix(Mix(salt ^ seed) ^ uint64_t(uint32_t(deal))));
}

}  // namespace

rules::Seed MeasureDealSeed(uint64_t seed, int deal) {
    return Salted(kDealSalt, seed, deal);
}

namespace {

// Takes a histogram, where counts[c] is how many deals had the value c. For an even total it gives
// the upper of the middle two: with two deals at 4 and two at 5, 2 * 2 > 4 fails at 4 and the
// answer is 5.
int Median(const std::array<int, rules::Tray::kMaxSlots + 1>& counts) {
    int total = 0;
    for (int c : counts)
        total += c;
    int seen = 0;
    for (size_t c = 0; c < counts.size(); ++c) {
        seen += counts[c];
        if (2 * seen > total)
            return int(c);
    }
    return 0;
}

}  // namespace

int Difficulty::SlotMedianLow() const {
    return Median(slotsLow);
}

int Difficulty::SlotMedianHigh() const {
    return Median(slotsHigh);
}

int Difficulty::SlotMax() const {
    // The test runs before the decrement, so the body sees the last index down to 0 and the
    // unsigned counter never wraps inside it.
    for (size_t c = slotsHigh.size(); c-- > 0;) {
        if (slotsHigh[c] > 0)
            return int(c);
    }
    return 0;
}

const Rate* Difficulty::RateOf(const std::string& skill) const {
    for (size_t i = 0; i < skills.size(); ++i) {
        // `skills` and `players` run in parallel. The returned pointer refers into this object's
        // vector and is good only while that is neither changed nor destroyed.
        if (skills[i] == skill)
            return &players[i];
    }
    return nullptr;
}

LevelDifficulty RecordOf(const Difficulty& d) {
    LevelDifficulty out;
    for (size_t i = 0; i < d.players.size() && i < d.skills.size(); ++i)
        out.players.push_back({d.skills[i], d.players[i]});
    out.deals = d.deals;
    out.winnable = d.WinnableShare();
    out.undecided = d.UndecidedShare();
    out.slotDeals = d.slotDeals;
    out.slotMedianLow = d.SlotMedianLow();
    out.slotMedianHigh = d.SlotMedianHigh();
    out.slotMax = d.SlotMax();
    out.slotUndecided = d.SlotUndecidedShare();
    out.hiddenAtStart = d.hiddenAtStart;
    return out;
}

MeasureSettings SettingsOf(const DifficultyOptions& o) {
    MeasureSettings s;
    s.deals = o.deals;
    s.seed = o.seed;
    s.capacity = o.capacity;
    s.nodeLimit = o.nodeLimit;
    // Slot searches need the solver and cannot outnumber the deals, so the record shows the number
    // that really applied.
    s.slotDeals = o.solve ? std::min(o.slotDeals, o.deals) : 0;
    return s;
}

Difficulty MeasureDifficulty(const game::LevelAsset& level, const DifficultyOptions& options) {
    const auto start = std::chrono::steady_clock::now();
    const rules::Pile pile = PileOf(level);
    const Sight sight(level);
    const int deals = std::max(0, options.deals);
    const size_t skills = options.skills.size();
    using Solved = levels::Outcome;
    struct DealResult {
        std::vector<char> won;
        Solved solved = Solved::Unknown;
        CapacitySearch slots;
        bool slotsSearched = false;
    };
    // Sized before the threads start: each worker writes only to the entries it drew, so no lock
    // is needed and nothing may resize the vector meanwhile.
    std::vector<DealResult> results(static_cast<size_t>(deals));
    std::atomic<int> next{0};
    auto work = [&] {
        // The atomic increment hands every deal number out once. Each worker ends by drawing one
        // number at or past `deals`.
        for (int d = next++; d < deals; d = next++) {
            DealResult& r = results[size_t(d)];
            rules::Random dealing(MeasureDealSeed(options.seed, d));
            const std::vector<int> kinds =
                rules::DealKinds(pile.CardCount(), options.kinds, dealing);
            r.won.resize(skills);
            for (size_t s = 0; s < skills; ++s) {
                // Created anew for each skill from the same seed; one generator shared across the
                // loop would make a player's luck depend on who played before.
                rules::Random play(Salted(kPlaySalt, options.seed, d));
                r.won[s] = PlayDeal(pile, sight, kinds, options.capacity, options.skills[s], play);
            }
            if (!options.solve)
                continue;
            const SolveResult full = SolveDeal(pile, kinds, {options.capacity, options.nodeLimit});
            r.solved = full.outcome;
            if (d >= options.slotDeals)
                continue;
            // Set for lost and undecided deals too, so they count among the searched ones in the
            // totals.
            r.slotsSearched = true;
            // The slot search starts from the winning line of the full search, which only a won
            // deal has.
            if (r.solved == Solved::Win) {
                r.slots = SmallestWinningCapacity(pile, kinds, options.capacity, options.nodeLimit,
                                                  full.line);
            }
        }
    };
    std::vector<std::thread> pool;
    // Counting starts at 1 because the calling thread works too: 4 threads start three more, and 1
    // or less runs everything here.
    for (int t = 1; t < options.threads; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();

    Difficulty out;
    out.deals = deals;
    out.hiddenAtStart = sight.HiddenShareAtStart();
    std::vector<int> wins(skills, 0);
    for (const DealResult& r : results) {
        for (size_t s = 0; s < skills; ++s)
            wins[s] += r.won[s];
        out.winnable += r.solved == Solved::Win;
        // Without solving every outcome stays Unknown, which must not be counted as a search that
        // ran out.
        out.undecided += options.solve && r.solved == Solved::Unknown;
        if (!r.slotsSearched)
            continue;
        ++out.slotDeals;
        // Open either because the full search hit its limit, or because the deal was won but its
        // fewest slots were not settled.
        if (r.solved == Solved::Unknown || (r.solved == Solved::Win && !r.slots.Decided()))
            ++out.slotUndecided;
        if (r.solved == Solved::Win) {
            // The clamp keeps the index within the histogram, which has entries for 0 to
            // kMaxSlots.
            ++out.slotsLow[size_t(std::clamp(r.slots.lowest, 0, rules::Tray::kMaxSlots))];
            ++out.slotsHigh[size_t(std::clamp(r.slots.capacity, 0, rules::Tray::kMaxSlots))];
        }
    }
    for (size_t s = 0; s < skills; ++s) {
        out.skills.push_back(options.skills[s].name);
        out.players.push_back(WilsonRate(wins[s], deals));
    }
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return out;
}

}  // namespace levels
