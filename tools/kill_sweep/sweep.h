#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "kill_sweep/commit_counter.h"
#include "kill_sweep/scenarios.h"
#include "kill_sweep/store_state.h"

namespace tools {

struct SweepOptions {
    // Only this commit (from 1), and only this side of it, when set.
    int commit = 0;
    bool onlyBefore = false;
    bool onlyAfter = false;
    // Keeps the data folders of the kills that found something, and says where.
    bool keep = false;
    bool verbose = false;
};

// One kill that left the store worse than it may be.
struct SweepFinding {
    int commit = 0;
    CommitCounter::Kill when = CommitCounter::Kill::Before;
    std::vector<std::string> keys;
    std::vector<std::string> problems;
    std::string keptAt;
};

struct ScenarioSweep {
    std::string name;
    // Empty when the scenario ran; otherwise why the sweep could not be made.
    std::string error;
    uint64_t seed = 0;
    std::vector<std::vector<std::string>> commits;
    std::vector<Shown> shown;
    int kills = 0;
    std::vector<SweepFinding> findings;
    StoreState before;
    StoreState after;
};

// Counts the commits of the scenario, then kills a fresh run at every one of them, before and
// after it lands, and checks the store each kill leaves. Runs are forked children on a real store
// in a fresh data folder under `workDir`.
ScenarioSweep SweepScenario(const Scenario& scenario, const std::string& workDir,
                            const SweepOptions& options, std::ostream& log);

}  // namespace tools
