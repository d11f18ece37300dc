#pragma once

#include <span>
#include <string>

#include "rules/game.h"
#include "rules/pile.h"
#include "rules/run.h"

namespace rules {

struct ReplayResult {
    // What cannot be played at all (the pile, the setup), empty when it can.
    std::string error;
    // The first move the rules refused and why; -1 when every move was played.
    int refused = -1;
    Refusal why = Refusal::None;
    // The attempt as it stood after the last move played, its score steps settled.
    Figures figures;
    // Moves played.
    int played = 0;

    bool Ok() const { return error.empty() && refused < 0; }
    // One line for a person: the figures, or what went wrong.
    std::string Describe() const;
};

// Plays the moves on the pile through the rules alone, from the deal `seed` gives, and settles
// the score steps still due, as the level end waits for them. It stops at the first move the
// rules refuse. Nothing in it reads a clock, so the result does not depend on how fast it runs
// or at what frame rate the run was played.
ReplayResult Replay(const Pile& pile, const LevelSetup& setup, const Seed& seed,
                    std::span<const Move> moves);
ReplayResult Replay(const Pile& pile, const RunRecord& run);

// What makes a setup unplayable, empty when nothing does.
std::string CheckSetup(const LevelSetup& setup);

}  // namespace rules
