/*
 * Holds the commands that work on finished or generated level files: listing shapes, validating,
 * printing statistics, generating and solving. They share one pattern, which is to read the
 * arguments, load or generate a level, turn it into a pile and print what was measured.
 * ManifestKinds supplies the kinds count that a level file does not carry itself, and the
 * difficulty command uses it as well. Exit status 2 stands for a wrong request, 1 for a file that
 * failed.
 */
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "commands.h"
#include "levels/board.h"
#include "levels/generator.h"
#include "levels/level_asset.h"
#include "levels/manifest.h"
#include "levels/measure.h"
#include "levels/shapes.h"
#include "rules/tray.h"

// Sits outside the tools namespace and takes no arguments, which is why main declares and calls it
// apart from its command table.
int ShapesCommand() {
    for (const levels::Shape& s : levels::AllShapes())
        std::cout << s.name << "\n";
    return 0;
}

namespace tools {
namespace {

int UsageError(const std::string& what) {
    std::cerr << "tiletray-levels: " << what << "\n";
    return 2;
}

}  // namespace

// The kinds recorded for a level file in its pack's manifest, 0 when it has none.
int ManifestKinds(const std::string& file) {
    // The manifest is looked for in the level's own folder and matched by bare file name: for
    // packs/a/003.json it reads packs/a/manifest.json and searches for "003.json". A name without
    // a folder uses the current one.
    const std::filesystem::path path(file);
    const auto manifest = levels::ReadManifest((path.parent_path() / "manifest.json").string());
    if (!manifest)
        return 0;
    for (const auto& e : manifest->levels) {
        if (e.file == path.filename().string())
            return e.kinds;
    }
    return 0;
}

int Validate(const Args& args) {
    if (args.empty())
        return UsageError("validate needs at least one FILE");
    // Counts errors, not files, so one file with three errors adds 3.
    int faults = 0;
    for (const std::string& file : args) {
        const game::LevelLoadResult r = game::LoadLevelFile(file);
        for (const std::string& e : r.errors)
            std::cout << e << "\n";
        faults += int(r.errors.size());
    }
    std::cout << args.size() << (args.size() == 1 ? " file, " : " files, ") << faults
              << (faults == 1 ? " fault\n" : " faults\n");
    return faults ? 1 : 0;
}

int Stats(const Args& args) {
    if (args.empty())
        return UsageError("stats needs at least one FILE");
    int status = 0;
    std::printf("%-40s %6s %6s %6s %6s %6s\n", "file", "cards", "layers", "free", "stack", "kinds");
    for (const std::string& file : args) {
        const game::LevelLoadResult r = game::LoadLevelFile(file);
        if (!r.level) {
            for (const std::string& e : r.errors)
                std::cerr << e << "\n";
            status = 1;
            continue;
        }
        const levels::BoardShape s = levels::MeasureShape(levels::PileOf(*r.level));
        const int kinds = ManifestKinds(file);
        // 0 from ManifestKinds means unknown and is shown as a dash. The temporary string lives
        // until printf returns, so its pointer stays valid.
        std::printf("%-40s %6d %6d %6d %6d %6s\n", file.c_str(), s.cards, s.layers, s.freeAtStart,
                    s.deepestStack, kinds ? std::to_string(kinds).c_str() : "-");
    }
    return status;
}

int Generate(const Args& args) {
    Options o(args, {"--shape", "--seed", "--cards", "--layers", "-o"});
    levels::GenerateOptions g;
    g.shape = o.Text("--shape", "");
    g.seed = uint64_t(o.Number("--seed", 1));
    // 0 is passed on to the generator when --cards or --layers is left out.
    g.cards = int(o.Number("--cards", 0));
    g.layers = int(o.Number("--layers", 0));
    const std::string out = o.Text("-o", "");
    // Comes after the Number calls because they can still record an error.
    if (!o.Ok())
        return UsageError(o.Error());
    if (g.shape.empty() || out.empty())
        return UsageError("generate needs --shape NAME and -o FILE");
    const levels::GenerateResult r = levels::GenerateLevel(g);
    // A request the generator turns down counts as a wrong command line and gives 2; a failed save
    // below gives 1.
    if (!r.level)
        return UsageError(r.error);
    std::string error;
    if (!game::SaveLevelFile(*r.level, out, &error)) {
        std::cerr << error << "\n";
        return 1;
    }
    const levels::BoardShape s = levels::MeasureShape(levels::PileOf(*r.level));
    std::cout << out << ": " << s.cards << " cards, " << s.layers << " layers, " << s.freeAtStart
              << " free\n";
    return 0;
}

int Solve(const Args& args) {
    Options o(args, {"--kinds", "--deals", "--capacity", "--seed", "--nodes", "--threads"});
    levels::MeasureOptions m;
    const long long kinds = o.Number("--kinds", 0);
    m.deals = int(o.Number("--deals", 200));
    m.capacity = int(o.Number("--capacity", 7));
    m.seed = uint64_t(o.Number("--seed", 1));
    m.nodeLimit = o.Number("--nodes", 1'000'000);
    m.threads = int(o.Number("--threads", 1));
    // Slots are examined on as many deals as are played, so --deals 50 sets both to 50.
    m.slotPeakDeals = m.deals;
    if (!o.Ok())
        return UsageError(o.Error());
    if (o.Positional().size() != 1)
        return UsageError("solve needs one FILE");
    if (m.deals < 1 || m.capacity < 2 || m.nodeLimit < 1 || m.threads < 1) {
        return UsageError("--deals, --capacity, --nodes and --threads must be positive");
    }
    if (m.capacity > rules::Tray::kMaxSlots)
        return UsageError("--capacity is at most " + std::to_string(rules::Tray::kMaxSlots));
    const std::string file = o.Positional()[0];
    const game::LevelLoadResult r = game::LoadLevelFile(file);
    if (!r.level) {
        for (const std::string& e : r.errors)
            std::cerr << e << "\n";
        return 1;
    }
    // The user's count goes first, then the manifest's. If both are 0 there is nothing to deal
    // with and the command stops.
    m.kinds = int(kinds ? kinds : ManifestKinds(file));
    if (m.kinds < 1)
        return UsageError("solve needs --kinds K (the file is in no manifest)");
    const rules::Pile board = levels::PileOf(*r.level);
    const levels::Measurement res = levels::MeasureLevel(board, m);
    std::printf("%s: %d cards, %d kinds, %d deals, capacity %d, seed %llu\n", file.c_str(),
                board.CardCount(), m.kinds, res.deals, m.capacity, (unsigned long long)m.seed);
    std::printf("  optimal win rate %.1f%% (%d won, %.1f%% unknown)\n", 100 * res.WinRate(),
                res.wins, 100 * res.UnknownShare());
    // A median of 0 means there is no slot figure to report, so the line is left out.
    if (const int peak = res.MedianSlotPeak()) {
        std::printf(
            "  a winning line needs %d slots (median; %.1f%% undecided, counted with the "
            "slots they were won with)\n",
            peak, 100 * res.SlotUndecidedShare());
    }
    std::printf("  casual player win rate %.1f%%\n", 100 * res.GreedyRate());
    // A very quick run may measure 0 seconds; the speed is then printed as 0 instead of dividing
    // by zero.
    std::printf("  %lld nodes in %.3f s (%.0f nodes/s)\n", (long long)res.nodes, res.seconds,
                res.seconds > 0 ? double(res.nodes) / res.seconds : 0.0);
    return 0;
}

}  // namespace tools
