#pragma once

#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/core/system.h"
#include "rules/run.h"

namespace game {

// Records every attempt at a level as a run of the rules: what it started from and each move
// with its game time, so that the rules alone can play it again (tiletray-levels replay). With
// a folder set, each attempt is written there as it ends; tests keep them in memory.
class RunLog : public engine::System {
public:
    explicit RunLog(engine::Runtime&) {}
    void Update(const engine::FrameClock&) override {}

    // One attempt: the run, and the figures the game itself showed for it.
    struct Attempt {
        rules::RunRecord run;
        rules::Figures game;
    };

    // Where attempts are written, NNN-MODE-LEVEL.txt; nothing is written when empty.
    std::string folder;
    // Keeps every attempt in `attempts`.
    bool keep = false;
    std::vector<Attempt> attempts;

    // A level was dealt.
    void Begin(rules::RunRecord header);
    // A move the rules took, timed from the level's start.
    void Add(const rules::Move& move);
    // The level is decided and its points are in: its figures, before any reward of the level
    // end. A later move (a revive) makes them stale.
    void Decided(const rules::Figures& figures);
    // The attempt ends; `figures` count when no level end came after the last move.
    void End(const rules::Figures& figures);
    // The attempt is not one its record can replay: nothing of it is kept.
    void Cancel() { open_ = false; }
    bool Recording() const { return open_; }
    // The attempt recorded so far; null when none is.
    const rules::RunRecord* Current() const { return open_ ? &current_.run : nullptr; }

private:
    bool open_ = false;
    Attempt current_;
    bool decided_ = false;
    int written_ = 0;
};

}  // namespace game
