/*
 * Plays a recorded attempt from start to finish and turns the result into figures and one line of
 * text. Replay checks the pile and the setup first, builds a Game only when both pass, and feeds
 * it moves until one is refused or none is left. Settle must come before GetFigures, or points
 * still pending would be missing from the score.
 */
#include "rules/replay.h"

#include <cmath>

namespace rules {
namespace {

// isfinite rejects NaN and infinities; the bounds allow 0 to an hour, both included.
bool Seconds(double s) {
    return std::isfinite(s) && s >= 0.0 && s <= 3600.0;
}

const char* EndName(End end) {
    switch (end) {
        case End::Playing:
            return "not ended";
        case End::Won:
            return "won";
        case End::Lost:
            return "lost";
    }
    return "?";
}

}  // namespace

std::string CheckSetup(const LevelSetup& s) {
    if (int(s.mode) < 0 || int(s.mode) > int(GameMode::Rank))
        return "no such mode";
    if (s.level < 0)
        return "the level number is below 0";
    if (s.kinds < 1)
        return "a deal needs at least one kind";
    // Capacity stays below kMaxSlots so that the extra slot still fits: with the default of 7, the
    // booster makes 8.
    if (s.tuning.capacity < 1 || s.tuning.capacity >= Tray::kMaxSlots)
        return "the tray needs 1 to " + std::to_string(Tray::kMaxSlots - 1) + " slots";
    if (!Seconds(s.tuning.flight) || !Seconds(s.tuning.shrink) || !Seconds(s.tuning.boosterHold))
        return "a card or booster time is out of range";
    if (!Seconds(s.tuning.minTapGap))
        return "the least time between taps is out of range";
    for (double c : s.tuning.combo) {
        if (!Seconds(c))
            return "a combo timeline is out of range";
    }
    return {};
}

ReplayResult Replay(const Pile& pile, const LevelSetup& setup, const Seed& seed,
                    std::span<const Move> moves) {
    ReplayResult result;
    result.error = pile.Check();
    if (result.error.empty())
        result.error = CheckSetup(setup);
    if (!result.error.empty())
        return result;
    Game game(pile, setup, seed);
    for (const Move& move : moves) {
        const Game::Outcome outcome = game.Apply(move);
        if (!outcome.Ok()) {
            // `played` is the refused move's index: after three played moves, a refused fourth
            // gives 3, and Describe prints it as move 4.
            result.refused = result.played;
            result.why = outcome.refusal;
            break;
        }
        ++result.played;
    }
    // Runs after a refusal too, so the figures include triples cleared earlier.
    game.Settle();
    result.figures = game.GetFigures();
    return result;
}

ReplayResult Replay(const Pile& pile, const RunRecord& run) {
    return Replay(pile, run.setup, run.seed, run.moves);
}

std::string ReplayResult::Describe() const {
    if (!error.empty())
        return "cannot be played: " + error;
    std::string text;
    // The figures still follow a refusal, after the semicolon.
    if (refused >= 0)
        text =
            "move " + std::to_string(refused + 1) + " is refused: " + rules::Describe(why) + "; ";
    const Figures& f = figures;
    text += std::string(EndName(f.end)) + ", score " + std::to_string(f.score) + ", " +
            std::to_string(int(f.stars)) + " stars, combo peak " + std::to_string(f.comboPeak) +
            " (x2 " + std::to_string(f.x2) + ", x3 " + std::to_string(f.x3) + ", x4 " +
            std::to_string(f.x4) + "), boosters used";
    for (size_t i = 0; i < f.used.size(); ++i)
        text +=
            std::string(i ? ", " : " ") + BoosterName(Booster(i)) + " " + std::to_string(f.used[i]);
    if (f.revived)
        text += ", revived";
    return text;
}

}  // namespace rules
