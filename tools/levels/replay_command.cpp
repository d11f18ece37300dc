/*
 * Replays one recorded run against one level file and tells the result by exit code. The run is
 * parsed first, command-line values then override its seed and kinds, and only after that is the
 * level loaded and turned into the pile to replay. It returns 2 for bad usage or an unreadable
 * moves file, 1 for a run or level that does not load or a replay that is not Ok, else 0.
 */
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "commands.h"
#include "levels/board.h"
#include "levels/level_asset.h"
#include "rules/replay.h"

namespace tools {
namespace {

int UsageError(const std::string& what) {
    std::cerr << "tiletray-levels: " << what << "\n";
    return 2;
}

}  // namespace

int Replay(const Args& args) {
    Options o(args, {"--moves", "--seed", "--kinds"});
    const std::string movesFile = o.Text("--moves", "");
    const long long kinds = o.Number("--kinds", 0);
    if (!o.Ok())
        return UsageError(o.Error());
    if (o.Positional().size() != 1 || movesFile.empty())
        return UsageError("replay needs one level FILE and --moves RUN");
    std::ifstream in(movesFile, std::ios::binary);
    if (!in)
        return UsageError("cannot read " + movesFile);
    std::ostringstream text;
    text << in.rdbuf();
    rules::ParsedRun parsed = rules::ParseRun(text.str());
    if (!parsed.run) {
        std::cerr << movesFile << ": " << parsed.error << "\n";
        return 1;
    }
    // A reference, so the overrides below change the very record that is replayed.
    rules::RunRecord& run = *parsed.run;
    if (o.Has("--seed")) {
        const auto seed = rules::Seed::Parse(o.Text("--seed", ""));
        if (!seed)
            return UsageError("--seed needs a number or 64 hex digits");
        run.seed = *seed;
    }
    const std::string file = o.Positional()[0];
    // A positive --kinds wins, then the run's own value, then the manifest; --kinds 0 counts as
    // not given.
    if (kinds > 0)
        run.setup.kinds = int(kinds);
    else if (run.setup.kinds < 1)
        run.setup.kinds = ManifestKinds(file);
    if (run.setup.kinds < 1)
        return UsageError("replay needs --kinds K (neither the run nor a manifest gives it)");
    const game::LevelLoadResult level = game::LoadLevelFile(file);
    if (!level.level) {
        for (const std::string& e : level.errors)
            std::cerr << e << "\n";
        return 1;
    }
    const rules::Pile pile = levels::PileOf(*level.level);
    const rules::ReplayResult r = rules::Replay(pile, run);
    std::printf("%s: %s, level %d, %d kinds, %zu moves\n", file.c_str(),
                rules::ModeName(run.setup.mode), run.setup.level, run.setup.kinds,
                run.moves.size());
    std::printf("  %s\n", r.Describe().c_str());
    return r.Ok() ? 0 : 1;
}

}  // namespace tools
