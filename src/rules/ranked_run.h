#pragma once

#include <span>
#include <string>

#include "rules/game.h"
#include "rules/pile.h"
#include "rules/random.h"
#include "rules/replay.h"
#include "rules/run.h"

namespace rules {

// A ranked level deals every kind of picture the game has.
inline constexpr int kRankKinds = 15;

// The tuning the game plays with when its config sets none: its card times are single-precision
// floats, so flight and shrink are the doubles nearest 0.2f and 0.3f, not 0.2 and 0.3.
Tuning GameTuning();

// What a ranked run takes from one level into the next: the score, and the stock as the
// level left it (a used booster stays used for the rest of the run).
struct Carry {
    int score = 0;
    Stock stock{};
    bool operator==(const Carry&) const = default;
};

// The setup the game deals ranked level `level` (from 0) with, after `carry`.
LevelSetup RankSetup(int level, const Carry& carry);
// The daily challenge: Adventure level `level` of `kinds` kinds, played from nothing carried
// (no score, no boosters but the ones its rewarded videos give).
LevelSetup DailySetup(int level, int kinds);

// One level of a run as it was played: the level's pile and the recorded attempt.
struct PlayedLevel {
    const Pile* pile = nullptr;
    RunRecord run;
};

enum class RunFault {
    None,
    NoLevels,    // nothing was played, or more levels than the run has
    Setup,       // a level's setup or seed is not the one the run deals
    Unplayable,  // the pile or the setup cannot be played at all
    Refused,     // the rules refused a move (`why` says which)
    NotEnded,    // a level was neither won nor lost
    EndedEarly,  // a level before the last was lost: the run ended there
};

struct RunCheck {
    RunFault fault = RunFault::None;
    // The level at fault (0-based position in the run), and for Refused the move and why.
    int level = -1;
    int move = -1;
    Refusal why = Refusal::None;
    // The figures of the last level played and the run's final score.
    Figures figures;
    int score = 0;
    // One sentence for a person: what is wrong, empty when nothing is.
    std::string reason;

    bool Ok() const { return fault == RunFault::None; }
};

// Plays a ranked run that started from `seed`, as the game plays it: level k is dealt from
// seed.ForLevel(k) with RankSetup(k, what level k - 1 carried), every level but the last must
// be won, and the last won or lost. At most `levelCount` levels (the ranked pack's size).
RunCheck CheckRankedRun(std::span<const PlayedLevel> levels, const Seed& seed, int levelCount);
// Plays a daily challenge: one level, DailySetup(level, kinds) dealt from `seed`, won or lost.
RunCheck CheckDailyRun(const PlayedLevel& played, const Seed& seed, int level, int kinds);

}  // namespace rules
