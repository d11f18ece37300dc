#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "levels/level_asset.h"
#include "levels/manifest.h"
#include "levels/player.h"
#include "levels/rate.h"
#include "rules/random.h"
#include "rules/tray.h"

namespace levels {

// The deal a difficulty measure plays as its `deal`-th, for the measure's `seed`. The stream is
// salted apart from every other use of a seed (the generator's, the pack's choice of piles,
// a ranked run's), so the deals that chose a pile never judge it. The game deals the same cards
// from this seed (`--seed` takes its 64 hex digits).
rules::Seed MeasureDealSeed(uint64_t seed, int deal);

struct DifficultyOptions {
    int kinds = 3;
    int deals = 500;
    int capacity = 7;
    uint64_t seed = 1;
    // The players, each on every deal; a deal's slips and noise are the same for each.
    std::vector<Skill> skills{CasualSkill(), StrongSkill()};
    // Decide every deal with full information, within this many searched states a deal.
    bool solve = true;
    int64_t nodeLimit = 200'000;
    // Find the fewest slots a winning line needs on the first this many deals.
    int slotDeals = 100;
    int threads = 1;
};

struct Difficulty {
    int deals = 0;
    // The players' win rates, in the order of the options' skills.
    std::vector<std::string> skills;
    std::vector<Rate> players;
    // Deals won with full information, and those the node limit left undecided.
    int winnable = 0;
    int undecided = 0;
    // The fewest slots a winning line needs, over the first `slotDeals` deals. Each deal won
    // with full information adds its bounds: the fewest slots not proven lost (low) and the
    // fewest a win was found with (high), one number when the search decided it.
    int slotDeals = 0;
    std::array<int, rules::Tray::kMaxSlots + 1> slotsLow{};
    std::array<int, rules::Tray::kMaxSlots + 1> slotsHigh{};
    // Searched deals whose fewest slots the node limit left open, a full-tray search included.
    int slotUndecided = 0;
    // Cards whose face is covered whole at the start.
    double hiddenAtStart = 0;
    double seconds = 0;

    double WinnableShare() const { return deals ? double(winnable) / deals : 0; }
    double UndecidedShare() const { return deals ? double(undecided) / deals : 0; }
    double SlotUndecidedShare() const { return slotDeals ? double(slotUndecided) / slotDeals : 0; }
    // The median of the fewest slots lies between these, which meet when every deal was
    // decided; 0 when no searched deal was won.
    int SlotMedianLow() const;
    int SlotMedianHigh() const;
    // The most slots a searched deal was won with.
    int SlotMax() const;
    // The rate of the player of that skill, nullptr when it did not play.
    const Rate* RateOf(const std::string& skill) const;
};

// The figures as the manifest records them, with the settings they were measured with.
LevelDifficulty RecordOf(const Difficulty& difficulty);
MeasureSettings SettingsOf(const DifficultyOptions& options);

// Measures a level: every skill plays each of `deals` fresh deals (MeasureDealSeed), the full
// search decides each, and the first `slotDeals` get their fewest winning slots. The figures
// do not depend on the thread count.
Difficulty MeasureDifficulty(const game::LevelAsset& level, const DifficultyOptions& options);

}  // namespace levels
