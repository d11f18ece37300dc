#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/game.h"
#include "rules/random.h"

namespace rules {

// One recorded attempt at a level: what it started from and every move, with its time.
struct RunRecord {
    // The level file it was played on; only a note for whoever reads the run.
    std::string level;
    LevelSetup setup;
    Seed seed;
    std::vector<Move> moves;

    bool operator==(const RunRecord&) const = default;
};

// A run as text, one line each:
//
//   level assets/levels/adventure/005.json   (a note)
//   mode adventure                           (tutorial, adventure or rank)
//   number 4                                 (the level's number in its mode, from 0)
//   kinds 6
//   seed 3                                   (a number, or the generator state as 64 hex digits)
//   score 0                                  (carried into the level)
//   stock 1 0 2 0                            (remove, undo, shuffle, slot)
//   capacity 7   flight 0.2   shrink 0.3   boosterHold 0.3   combo 8 7 5   minTapGap 0.05
//                                            (tuning, one a line; these are the defaults)
//   0.85 tap 17                              (a move: game seconds from the level start, then
//   1.2 booster remove                        tap CARD, booster B, grant B, revive, hold,
//   ...                                       release or lesson)
//
// Blank lines and lines from # on are skipped. Moves come in time order. A run without a kinds
// line reads with 0 kinds, for the reader to fill in.
std::string WriteRun(const RunRecord& run);

struct ParsedRun {
    std::optional<RunRecord> run;
    // "line N: what is wrong", when there is no run.
    std::string error;
};
ParsedRun ParseRun(std::string_view text);

const char* ModeName(GameMode mode);
const char* BoosterName(Booster booster);
std::optional<GameMode> ModeNamed(std::string_view name);
std::optional<Booster> BoosterNamed(std::string_view name);

}  // namespace rules
