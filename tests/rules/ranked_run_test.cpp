/*
 * Checks the judge of recorded runs by playing honest ones and then spoiling them. Play drives a
 * live Game and records its moves; PlayedRun chains such records into a ranked run, replaying each
 * level for the score and stock the next one starts from. The tests hand the levels to
 * CheckRankedRun or CheckDailyRun, either untouched, which must pass, or with something changed,
 * which must give a set fault. Levels and moves count from zero here.
 */
#include "rules/ranked_run.h"

#include <gtest/gtest.h>

#include <functional>

#include "rules/piles.h"

namespace rules {
namespace {

// Taps every 0.3 s, starting at 0.5 s: a card of the kind the tray holds most of (which always
// wins on a flat pile), or with `careless` one of a kind the tray lacks, which fills it.
RunRecord Play(const Pile& pile, const LevelSetup& setup, const Seed& seed, bool careless,
               const std::function<void(Game&, RunRecord&, double)>& before = {}) {
    RunRecord run;
    run.setup = setup;
    run.seed = seed;
    Game game(pile, setup, seed);
    double t = 0.5;
    // The cap of 1000 ends the loop even if moves are refused, since a failed EXPECT reports and
    // carries on.
    for (int taps = 0; !game.Over() && taps < 1000; ++taps, t += 0.3) {
        // Two cards have been tapped by now, at 0.5 and 0.8 s, so an undo has something to take
        // back. The callback gets t = 1.1 and must keep its moves before the next tap, which
        // shifts to 1.4.
        if (before && taps == 2) {
            before(game, run, t);
            t += 0.3;
        }
        const Board& board = game.GetBoard();
        int pick = -1;
        for (int card : board.FreeCards()) {
            const int have = game.GetTray().CountOf(board.KindOf(card));
            // With no pick yet the best is -1, so the first free card is taken even at a count of
            // 0, and ties keep the earlier card. On a flat pile this gathers one kind until its
            // third card clears, so few slots are ever filled.
            const int best = pick < 0 ? -1 : game.GetTray().CountOf(board.KindOf(pick));
            if (careless ? have == 0 && pick < 0 : have > best)
                pick = card;
        }
        // Reached by a careless player when the tray already holds one of each kind still free.
        if (pick < 0)
            pick = board.FreeCards()[0];
        const Move m{t, MoveKind::Tap, pick};
        EXPECT_TRUE(game.Apply(m).Ok());
        run.moves.push_back(m);
    }
    return run;
}

// A ranked run of `levels` levels on flat piles of 45 cards, the last one lost when asked; each
// level starts from what the one before it carried, as the game plays them.
struct PlayedRun {
    Seed seed = Seed::FromNumber(77);
    Pile pile = FlatPile(45);
    // Each entry points at this object's own pile. A copy's entries still point at the original's
    // pile, so the original must stay alive while the copy is checked.
    std::vector<PlayedLevel> levels;

    PlayedRun(int count, bool loseLast, bool boosterOnFirst = false) {
        Carry carry;
        for (int k = 0; k < count; ++k) {
            std::function<void(Game&, RunRecord&, double)> booster;
            if (boosterOnFirst && k == 0) {
                // A rewarded video's undo, used at once: the run keeps it as used.
                booster = [](Game& game, RunRecord& run, double t) {
                    // The grant goes first so that there is stock to use; the undo 0.1 s later
                    // still falls before the next tap.
                    for (const Move m : {Move{t, MoveKind::Grant, -1, Booster::undo},
                                         Move{t + 0.1, MoveKind::Booster, -1, Booster::undo}}) {
                        EXPECT_TRUE(game.Apply(m).Ok());
                        run.moves.push_back(m);
                    }
                };
            }
            const bool careless = loseLast && k == count - 1;
            RunRecord run = Play(pile, RankSetup(k, carry), seed.ForLevel(k), careless, booster);
            // The carry is taken from a replay of the record, not from the live game, so the next
            // setup rests on the figures a replay gives.
            const ReplayResult r = Replay(pile, run);
            carry = {r.figures.score, r.figures.stock};
            levels.push_back({&pile, std::move(run)});
        }
    }
    // The default of 12 is more than the tests play, so the limit matters only where a smaller
    // count is passed.
    RunCheck Check(int levelCount = 12) const { return CheckRankedRun(levels, seed, levelCount); }
};

TEST(RankedRunTest, AnHonestRunPassesWithItsFinalScore) {
    for (const bool loseLast : {false, true}) {
        const PlayedRun run(3, loseLast);
        const RunCheck check = run.Check();
        ASSERT_TRUE(check.Ok()) << check.reason;
        EXPECT_EQ(check.figures.end, loseLast ? End::Lost : End::Won);
        EXPECT_EQ(check.score, Replay(run.pile, run.levels.back().run).figures.score);
        // A won level must add points, but a lost one may clear nothing: with 120 carried in, a
        // loss that ends on 120 passes as 120 > 119.
        EXPECT_GT(check.score, run.levels.back().run.setup.score - (loseLast ? 1 : 0))
            << "the last level starts from the score carried";
    }
    const PlayedRun one(1, true);
    EXPECT_TRUE(one.Check().Ok()) << "a run lost on its first level";
}

TEST(RankedRunTest, TheStockARunUsedIsCarriedAsUsed) {
    const PlayedRun run(2, false, true);
    ASSERT_TRUE(run.Check().Ok()) << run.Check().reason;
    EXPECT_EQ(run.levels[1].run.setup.stock[size_t(Booster::undo)], 2);
    // The copy differs from the passing run in level 1's stock alone, so the fault must come from
    // that.
    PlayedRun fresh = run;
    fresh.levels[1].run.setup.stock = {};
    const RunCheck check = fresh.Check();
    EXPECT_EQ(check.fault, RunFault::Setup);
    EXPECT_EQ(check.level, 1);
}

TEST(RankedRunTest, WhatTheGameWouldNotHavePlayedIsRefusedWithTheLevelAndMove) {
    struct Case {
        const char* what;
        std::function<void(PlayedRun&)> change;
        RunFault fault;
        int level;
        // Stays -1, with no refusal, for faults not tied to a single move.
        int move = -1;
        Refusal why = Refusal::None;
    };
    // Each change spoils one point of a won three-level run. Move 4 set 0.01 s after move 3,
    // instead of 0.3 s, becomes the refused one; move 6 given the card of move 5 taps a card that
    // has already left the pile. Cutting a level to 10 moves leaves 35 of its 45 cards.
    const Case cases[] = {
        {"a score carried in", [](PlayedRun& r) { r.levels[1].run.setup.score += 3; },
         RunFault::Setup, 1},
        {"the run's seed dealt as it is", [](PlayedRun& r) { r.levels[0].run.seed = r.seed; },
         RunFault::Setup, 0},
        {"another level's deal", [](PlayedRun& r) { r.levels[2].run.seed = r.seed.ForLevel(1); },
         RunFault::Setup, 2},
        {"an adventure level",
         [](PlayedRun& r) { r.levels[0].run.setup.mode = GameMode::Adventure; }, RunFault::Setup,
         0},
        {"fewer kinds", [](PlayedRun& r) { r.levels[1].run.setup.kinds = 5; }, RunFault::Setup, 1},
        {"a wider tray", [](PlayedRun& r) { r.levels[0].run.setup.tuning.capacity = 8; },
         RunFault::Setup, 0},
        {"no least gap", [](PlayedRun& r) { r.levels[0].run.setup.tuning.minTapGap = 0; },
         RunFault::Setup, 0},
        {"a tap too soon",
         [](PlayedRun& r) { r.levels[1].run.moves[4].time = r.levels[1].run.moves[3].time + 0.01; },
         RunFault::Refused, 1, 4, Refusal::TooFast},
        {"a card tapped twice",
         [](PlayedRun& r) { r.levels[2].run.moves[6].card = r.levels[2].run.moves[5].card; },
         RunFault::Refused, 2, 6, Refusal::NotFree},
        {"the last level left half played", [](PlayedRun& r) { r.levels[2].run.moves.resize(10); },
         RunFault::NotEnded, 2},
        {"a level before the last left half played",
         [](PlayedRun& r) { r.levels[0].run.moves.resize(10); }, RunFault::NotEnded, 0},
        {"more levels than the pack has", [](PlayedRun& r) { r.levels.push_back(r.levels.back()); },
         RunFault::NoLevels, 3},
        {"no level", [](PlayedRun& r) { r.levels.clear(); }, RunFault::NoLevels, -1},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so that one change cannot leak into the next.
        PlayedRun run(3, false);
        c.change(run);
        // With a limit of 3 the honest run just fits, and a copied fourth level, index 3, is one
        // too many.
        const RunCheck check = run.Check(3);
        EXPECT_EQ(check.fault, c.fault) << c.what << ": " << check.reason;
        EXPECT_EQ(check.level, c.level) << c.what;
        EXPECT_EQ(check.move, c.move) << c.what;
        EXPECT_EQ(check.why, c.why) << c.what;
        EXPECT_FALSE(check.reason.empty()) << c.what;
    }
}

TEST(RankedRunTest, ALevelLostBeforeTheLastEndsTheRunThere) {
    // Level 1 lost, then level 2 played from what it carried.
    PlayedRun run(2, true);
    // The added level comes from a run that won its level 1, yet the fault expected is the early
    // end at level 1, not a setup mismatch at level 2.
    const PlayedRun after(3, false);
    run.levels.push_back(after.levels[2]);
    const RunCheck check = run.Check();
    EXPECT_EQ(check.fault, RunFault::EndedEarly);
    EXPECT_EQ(check.level, 1);
}

TEST(RankedRunTest, ADailyRunIsOneAdventureLevelFromNothingCarried) {
    const Pile pile = FlatPile(45);
    const Seed seed = Seed::FromNumber(5);
    const PlayedLevel honest{&pile, Play(pile, DailySetup(42, 9), seed, false)};
    const RunCheck ok = CheckDailyRun(honest, seed, 42, 9);
    ASSERT_TRUE(ok.Ok()) << ok.reason;
    EXPECT_EQ(ok.figures.end, End::Won);
    EXPECT_EQ(ok.score, Replay(pile, honest.run).figures.score);
    EXPECT_EQ(CheckDailyRun(honest, seed, 42, 10).fault, RunFault::Setup);
    EXPECT_EQ(CheckDailyRun(honest, seed, 41, 9).fault, RunFault::Setup);
    // A daily run is dealt from the seed itself, while a ranked level k is dealt from
    // seed.ForLevel(k), so a derived seed must not match.
    EXPECT_EQ(CheckDailyRun(honest, seed.ForLevel(0), 42, 9).fault, RunFault::Setup);
    PlayedLevel stocked = honest;
    stocked.run.setup.stock = {3, 3, 3, 0, 0};
    EXPECT_EQ(CheckDailyRun(stocked, seed, 42, 9).fault, RunFault::Setup);
}

TEST(RankedRunTest, TheTuningIsTheGamesSinglePrecisionTimes) {
    const Tuning t = GameTuning();
    EXPECT_EQ(t.flight, double(0.2f));
    EXPECT_EQ(t.shrink, double(0.3f));
    // 0.2f widened to double is about 0.200000003, not 0.2. A tuning written with double literals
    // would differ from the game's times in an exact comparison.
    EXPECT_NE(t.flight, 0.2);
    EXPECT_EQ(t.capacity, 7);
    EXPECT_EQ(RankSetup(3, {120, {1, 0, 2, 0, 0}}).kinds, kRankKinds);
}

}  // namespace
}  // namespace rules
