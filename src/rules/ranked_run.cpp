/*
 * Replays the levels of a ranked run, or the one level of a daily challenge, and reports the first
 * thing that does not fit. The expected setup and seed are worked out here and compared with the
 * record before Replay plays it. In a ranked run the score and stock that one level's replay ends
 * with go into the next level's expected setup, so levels must be checked in order.
 */
#include "rules/ranked_run.h"

namespace rules {
namespace {

std::string LevelName(int index) {
    return "level " + std::to_string(index + 1);
}

RunCheck Fail(RunFault fault, int level, std::string reason) {
    RunCheck check;
    check.fault = fault;
    check.level = level;
    check.reason = std::move(reason);
    return check;
}

// Plays one level whose expected setup and seed are known; Ok with its figures when it ended
// as `mustWin` asks.
RunCheck PlayLevel(const PlayedLevel& played, int index, const LevelSetup& setup, const Seed& seed,
                   bool mustWin) {
    if (!played.pile)
        return Fail(RunFault::Unplayable, index, LevelName(index) + " has no pile");
    // Compared exactly, down to the doubles in the tuning, so past this point the record's own
    // setup and seed are the expected ones.
    if (!(played.run.setup == setup) || !(played.run.seed == seed))
        return Fail(RunFault::Setup, index,
                    LevelName(index) + " does not start from the deal and setup the run gives");
    const ReplayResult r = Replay(*played.pile, played.run);
    if (!r.error.empty())
        return Fail(RunFault::Unplayable, index,
                    LevelName(index) + " cannot be played: " + r.error);
    // Tested before the end state: a replay cut short by a refusal may still read as Playing,
    // which would be reported as NotEnded.
    if (r.refused >= 0) {
        RunCheck check = Fail(RunFault::Refused, index,
                              LevelName(index) + ", move " + std::to_string(r.refused + 1) +
                                  " is refused: " + Describe(r.why));
        check.move = r.refused;
        check.why = r.why;
        check.figures = r.figures;
        return check;
    }
    RunCheck check;
    check.figures = r.figures;
    check.score = r.figures.score;
    if (r.figures.end == End::Playing)
        return Fail(RunFault::NotEnded, index, LevelName(index) + " was neither won nor lost");
    if (mustWin && r.figures.end != End::Won)
        return Fail(RunFault::EndedEarly, index,
                    LevelName(index) + " was lost, so the run ended there");
    return check;
}

}  // namespace

Tuning GameTuning() {
    Tuning t;
    // double(0.2f) is about 0.200000003, which the exact setup comparison tells apart from 0.2.
    t.flight = double(0.2f);
    t.shrink = double(0.3f);
    return t;
}

LevelSetup RankSetup(int level, const Carry& carry) {
    LevelSetup s;
    s.mode = GameMode::Rank;
    s.level = level;
    s.kinds = kRankKinds;
    s.score = carry.score;
    s.stock = carry.stock;
    s.tuning = GameTuning();
    return s;
}

LevelSetup DailySetup(int level, int kinds) {
    LevelSetup s;
    s.mode = GameMode::Adventure;
    s.level = level;
    s.kinds = kinds;
    s.tuning = GameTuning();
    return s;
}

RunCheck CheckRankedRun(std::span<const PlayedLevel> levels, const Seed& seed, int levelCount) {
    if (levels.empty())
        return Fail(RunFault::NoLevels, -1, "the run played no level");
    // The fault's level is levelCount, the 0-based position of the first level too many.
    if (int(levels.size()) > levelCount)
        return Fail(RunFault::NoLevels, levelCount,
                    "the run has " + std::to_string(levelCount) + " levels, not " +
                        std::to_string(levels.size()));
    Carry carry;
    RunCheck last;
    for (size_t i = 0; i < levels.size(); ++i) {
        const int k = int(i);
        // In a run of three, levels 0 and 1 must be won and level 2 may be lost.
        const bool isLast = i + 1 == levels.size();
        last = PlayLevel(levels[i], k, RankSetup(k, carry), seed.ForLevel(k), !isLast);
        if (!last.Ok())
            return last;
        // The game keeps the score and the stock a won level ends with for the next one.
        carry = {last.figures.score, last.figures.stock};
    }
    return last;
}

RunCheck CheckDailyRun(const PlayedLevel& played, const Seed& seed, int level, int kinds) {
    // Position 0 means the reasons say "level 1" whatever `level` is; `mustWin` is false, as a
    // loss also ends the challenge.
    return PlayLevel(played, 0, DailySetup(level, kinds), seed, false);
}

}  // namespace rules
