/*
 * Checks that a recorded run replays to the same result as live play, and that it survives being
 * written as text. PlayedRun makes a winning record, PlayLive plays it again with the clock moved
 * frame by frame, and Replay must reach equal figures from the moves alone. Other tests feed
 * Replay bad moves or bad setups, which it reports in different ways: a refused move gives an
 * index and a reason, an unplayable setup gives an error text. The last tests send a run through
 * WriteRun and ParseRun and pin the parser's messages.
 */
#include "rules/replay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "rules/piles.h"

namespace rules {
namespace {

// A run on `pile` that taps, every `gap` seconds, a card of the kind the tray holds most of,
// with a popup and a shuffle along the way; on a flat pile it always wins.
RunRecord PlayedRun(const Pile& pile, const LevelSetup& setup, uint64_t seed, double gap) {
    RunRecord run;
    run.setup = setup;
    run.seed = Seed::FromNumber(seed);
    Game game(pile, setup, run.seed);
    double t = 0.5;
    // Moves are queued first and applied further down; this marks the first one the game has not
    // had yet.
    size_t applied = 0;
    for (int taps = 0; !game.Over() && taps < 1000; ++taps) {
        // The popup holds the game for 2 s, and the next tap comes 0.5 s after its release. With a
        // gap of 0.4 the hold is at 2.1 s, the release at 4.1 and the tap at 4.6.
        if (taps == 4) {
            run.moves.push_back({t, MoveKind::Hold});
            run.moves.push_back({t + 2.0, MoveKind::Release});
            t += 2.5;
        }
        // Only queued here, so the card below is still picked from the board as it was before the
        // shuffle. Both moves carry the same time and are applied in the order they were added.
        if (taps == 7)
            run.moves.push_back({t, MoveKind::Booster, -1, Booster::shuffle});
        const Board& board = game.GetBoard();
        int best = -1;
        for (int card : board.FreeCards()) {
            const int kind = board.KindOf(card);
            if (best < 0 ||
                game.GetTray().CountOf(kind) > game.GetTray().CountOf(board.KindOf(best)))
                best = card;
        }
        run.moves.push_back({t, MoveKind::Tap, best});
        for (; applied < run.moves.size(); ++applied)
            EXPECT_TRUE(game.Apply(run.moves[applied]).Ok());
        t += gap;
    }
    return run;
}

// The same moves played live, with the timed rules run every frame of `fps`.
Figures PlayLive(const Pile& pile, const RunRecord& run, double fps) {
    Game game(pile, run.setup, run.seed);
    double frame = 0;
    for (const Move& m : run.moves) {
        // Frames stop short of the move, so the clock never runs past it before it is applied. At
        // 24 fps a move at 0.9 s comes after frame 21, at about 0.875 s, because frame 22 would be
        // at 0.917.
        while (frame + 1.0 / fps <= m.time) {
            frame += 1.0 / fps;
            game.Advance(frame);
        }
        EXPECT_TRUE(game.Apply(m).Ok());
    }
    // Twenty more seconds of frames let what is still timed after the last move come to its end
    // before the figures are read.
    for (int i = 0; i < int(20 * fps); ++i) {
        frame += 1.0 / fps;
        game.Advance(frame);
    }
    return game.GetFigures();
}

TEST(RulesReplayTest, ARunReplaysToTheFiguresOfThePlayAtAnyFrameRate) {
    const Pile pile = FlatPile(36);
    LevelSetup setup;
    setup.mode = GameMode::Tutorial;
    setup.kinds = 4;
    // The gaps vary how much time passes between clears, so the timed rules are met at different
    // points of the run.
    for (const double gap : {0.4, 1.3, 2.9}) {
        const RunRecord run = PlayedRun(pile, setup, 11, gap);
        const ReplayResult replay = Replay(pile, run);
        ASSERT_TRUE(replay.Ok()) << replay.Describe();
        EXPECT_EQ(replay.figures.end, End::Won);
        EXPECT_EQ(replay.figures.used[size_t(Booster::shuffle)], 1);
        EXPECT_GT(replay.figures.score, 0);
        for (const double fps : {24.0, 60.0, 144.0})
            EXPECT_EQ(PlayLive(pile, run, fps), replay.figures) << gap << " s, " << fps << " fps";
        EXPECT_EQ(Replay(pile, run).figures, replay.figures) << "and every time the same";
    }
}

TEST(RulesReplayTest, StopsAtTheFirstRefusedMoveAndSaysWhy) {
    // Ids run bottom first, so the columns are 0-2, 3-5 and 6-8 with 2, 5 and 8 on top. Tapping 2
    // frees 1, but 3 still lies under 4 and 5.
    const Pile pile = ColumnsPile({3, 3, 3});
    LevelSetup setup;
    setup.kinds = 3;
    const std::vector<Move> moves = {{0.5, MoveKind::Tap, 2},
                                     {1.0, MoveKind::Tap, 1},
                                     {1.5, MoveKind::Tap, 3},
                                     {2.0, MoveKind::Tap, 5}};
    const ReplayResult r = Replay(pile, setup, Seed::FromNumber(2), moves);
    EXPECT_FALSE(r.Ok());
    // The index counts from zero, while the text from Describe counts from one and says move 3.
    EXPECT_EQ(r.refused, 2);
    EXPECT_EQ(r.why, Refusal::NotFree);
    EXPECT_EQ(r.played, 2);
    EXPECT_NE(r.Describe().find("move 3 is refused: the card is not free"), std::string::npos)
        << r.Describe();
    // The cards are in a playable order here; only the times run backwards.
    const std::vector<Move> late = {{2.0, MoveKind::Tap, 2}, {1.0, MoveKind::Tap, 1}};
    EXPECT_EQ(Replay(pile, setup, Seed::FromNumber(2), late).why, Refusal::TimeGoesBack);
    const std::vector<Move> stock = {{1.0, MoveKind::Booster, -1, Booster::undo}};
    EXPECT_EQ(Replay(pile, setup, Seed::FromNumber(2), stock).why, Refusal::NoStock);
}

TEST(RulesReplayTest, RefusesWhatCannotBePlayedAtAll) {
    LevelSetup setup;
    setup.kinds = 0;
    EXPECT_NE(Replay(FlatPile(6), setup, {}, {}).error, "");
    // Each bad value is put right before the next one is tried, so that each error has a single
    // cause.
    setup.kinds = 2;
    setup.tuning.capacity = 40;
    EXPECT_NE(Replay(FlatPile(6), setup, {}, {}).error, "");
    setup.tuning.capacity = 7;
    setup.tuning.flight = std::nan("");
    EXPECT_NE(Replay(FlatPile(6), setup, {}, {}).error, "");
    setup.tuning.flight = 0.2;
    // NaN is tried as well as values too low and too high, because each ordered comparison with it
    // is false and a plain range test can let it through.
    for (const double gap : {-0.1, std::nan(""), 1e9}) {
        setup.tuning.minTapGap = gap;
        EXPECT_NE(Replay(FlatPile(6), setup, {}, {}).error, "") << gap;
    }
    setup.tuning.minTapGap = 0.05;
    // Cards clear in threes, so five can never all go. Six pass with the same setup, which shows
    // that nothing else in it is at fault.
    EXPECT_NE(Replay(FlatPile(5), setup, {}, {}).error, "") << "five cards";
    EXPECT_EQ(Replay(FlatPile(6), setup, {}, {}).error, "");
}

TEST(RulesRunTextTest, ARunReadsBackAsWritten) {
    RunRecord run;
    run.level = "assets/levels/rank/002.json";
    run.setup.mode = GameMode::Rank;
    run.setup.level = 2;
    run.setup.kinds = 15;
    run.setup.score = 120;
    run.setup.stock = {1, 2, 0, 0};
    run.setup.tuning.combo = {8, 6.5, 5};
    run.setup.tuning.minTapGap = 0.08;
    run.seed = Random(4).State();
    // The first two times have no short decimal form: 0.1 + 0.2 is 0.30000000000000004. The writer
    // has to keep enough digits for the exact double to come back, as the records are compared for
    // equality.
    run.moves = {{0.1 + 0.2, MoveKind::Tap, 17},
                 {1.0 / 60.0 * 97, MoveKind::Booster, -1, Booster::remove},
                 {3.25, MoveKind::Grant, -1, Booster::slot},
                 {4, MoveKind::Hold},
                 {5, MoveKind::Release},
                 {6, MoveKind::Revive},
                 {7, MoveKind::Lesson}};
    const ParsedRun parsed = ParseRun(WriteRun(run));
    ASSERT_TRUE(parsed.run) << parsed.error;
    EXPECT_EQ(*parsed.run, run) << WriteRun(run);
}

TEST(RulesRunTextTest, ABadLineIsNamed) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"mode adventure\nkinds 4\n0.5 tap x\n", "line 3: tap needs a card number"},
        {"mode arcade\n", "line 1: \"mode\" has a bad value"},
        {"0.5 tap 1\nkinds 4\n", "line 2: \"kinds\" comes after the moves"},
        {"# note\n\n1 booster magic\n", "line 3: booster needs remove, undo, shuffle or slot"},
        {"1 jump\n", "line 1: unknown move \"jump\""},
        {"1 revive now\n", "line 1: too many words for a revive move"},
        {"seed 12ab\n", "line 1: \"seed\" has a bad value"},
        {"colour red\n", "line 1: unknown line \"colour\""},
    };
    for (const Case& c : cases) {
        const ParsedRun parsed = ParseRun(c.text);
        EXPECT_FALSE(parsed.run) << c.text;
        EXPECT_EQ(parsed.error, c.error) << c.text;
    }
    // Text after a # is dropped even behind a setting, and a run may leave out settings such as
    // kinds.
    const ParsedRun ok = ParseRun("mode tutorial   # the first\nseed 9\n0.25 tap 3\n2 hold\n");
    ASSERT_TRUE(ok.run) << ok.error;
    EXPECT_EQ(ok.run->setup.mode, GameMode::Tutorial);
    EXPECT_EQ(ok.run->seed, Seed::FromNumber(9));
    EXPECT_EQ(ok.run->moves.size(), 2u);
}

}  // namespace
}  // namespace rules
