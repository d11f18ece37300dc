/*
 * Runs the kill sweep from the command line. The options are parsed first, then each selected
 * scenario is swept in a fresh temporary folder, and its totals, the store before and after, and a
 * line to repeat each bad kill are printed. The exit status is 0 when no sweep failed, 1 when one
 * had findings or could not run, and 2 for bad arguments or no work folder.
 */
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "engine/core/logger.h"
#include "kill_sweep/sweep.h"

namespace {

int Usage() {
    std::cerr << "usage: tiletray-kill-sweep [--scenario first-run|gift-win] [--commit K]\n"
                 "                           [--before|--after] [--keep] [--verbose]\n"
                 "  Kills each scenario at every store commit, before and after it lands, and\n"
                 "  checks that the store it leaves lost nothing. Exit 0 when every kill passed.\n";
    return 2;
}

const char* Side(tools::CommitCounter::Kill when) {
    return when == tools::CommitCounter::Kill::Before ? "before" : "after";
}

}  // namespace

int main(int argc, char** argv) {
    tools::SweepOptions options;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given last without its value fails the i + 1 test, matches nothing further
        // down and ends in Usage.
        if (arg == "--scenario" && i + 1 < argc) {
            only = argv[++i];
        } else if (arg == "--commit" && i + 1 < argc) {
            options.commit = std::atoi(argv[++i]);
            // atoi gives 0 for text that is no number, so this turns away words as well as 0 and
            // negatives; commits count from 1.
            if (options.commit < 1)
                return Usage();
        } else if (arg == "--before") {
            options.onlyBefore = true;
        } else if (arg == "--after") {
            options.onlyAfter = true;
        } else if (arg == "--keep") {
            options.keep = true;
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else {
            return Usage();
        }
    }
    engine::Logger::SetStderr(false);

    std::string work =
        (std::filesystem::temp_directory_path() / "tiletray-kill-sweep.XXXXXX").string();
    // mkdtemp replaces the six X in place, so work names the real folder from here on.
    if (!mkdtemp(work.data())) {
        std::cerr << "tiletray-kill-sweep: cannot make a folder under " << work << "\n";
        return 2;
    }
    int status = 0;
    bool ran = false;
    for (const tools::Scenario& scenario : tools::AllScenarios()) {
        if (!only.empty() && scenario.name != only)
            continue;
        ran = true;
        const auto start = std::chrono::steady_clock::now();
        const tools::ScenarioSweep sweep = tools::SweepScenario(scenario, work, options, std::cout);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::cout << "kill sweep " << sweep.name << " (" << scenario.description << "): ";
        if (!sweep.error.empty()) {
            std::cout << "cannot sweep: " << sweep.error << "\n";
            // One scenario that cannot be swept does not stop the others, but the run as a whole
            // fails.
            status = 1;
            continue;
        }
        std::printf("seed %llu, %zu commits, %d kills, %zu bad, %.1f s\n",
                    static_cast<unsigned long long>(sweep.seed), sweep.commits.size(), sweep.kills,
                    sweep.findings.size(), seconds);
        std::cout << "  before: " << sweep.before.Describe()
                  << "\n  after:  " << sweep.after.Describe() << "\n";
        for (const tools::SweepFinding& f : sweep.findings) {
            std::string keys;
            for (const std::string& k : f.keys)
                keys += (keys.empty() ? "" : ",") + k;
            std::cout << "BAD: killed " << Side(f.when) << " commit " << f.commit << " of "
                      << sweep.commits.size() << " [" << keys << "]; repeat with --scenario "
                      << sweep.name << " --commit " << f.commit << " --" << Side(f.when) << "\n";
            for (const std::string& p : f.problems)
                std::cout << "    " << p << "\n";
            if (!f.keptAt.empty())
                std::cout << "    the store is kept at " << f.keptAt << "\n";
        }
        if (!sweep.findings.empty())
            status = 1;
    }
    if (!options.keep)
        std::filesystem::remove_all(work);
    // Nothing ran when --scenario gave a name that is not in the list. Testing this after the loop
    // lets AllScenarios itself decide which names are valid.
    if (!ran)
        return Usage();
    return status;
}
