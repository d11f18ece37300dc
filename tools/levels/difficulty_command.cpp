/*
 * Handles the difficulty command: it turns the arguments into one set of measuring options, then
 * loads, measures and prints the named level files one after another. Option mistakes are caught
 * before a file is opened and end the run with 2, while a level that fails to load is only
 * reported and turns the final status to 1. The option set is shared by all the files except for
 * its kinds count, which is filled in again for every level that loads.
 */
#include <cstdio>
#include <iostream>
#include <sstream>

#include "commands.h"
#include "levels/difficulty.h"
#include "levels/level_asset.h"
#include "rules/tray.h"

namespace tools {
namespace {

int UsageError(const std::string& what) {
    std::cerr << "tiletray-levels: " << what << "\n";
    return 2;
}

// Takes a fraction, not a percentage: 0.125 gives "12.5%".
std::string Percent(double share) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f%%", 100 * share);
    return text;
}

std::string Interval(const levels::Rate& r) {
    return Percent(r.rate) + " [" + Percent(r.low) + ", " + Percent(r.high) + "]";
}

void PrintLevel(const std::string& file, const game::LevelAsset& level,
                const levels::DifficultyOptions& o, const levels::Difficulty& d) {
    // The seed is cast because %llu needs unsigned long long, and uint64_t is a different type on
    // some platforms.
    std::printf("%s: %zu cards, %d kinds, %d deals, capacity %d, seed %llu\n", file.c_str(),
                level.Nodes.size(), o.kinds, d.deals, o.capacity, (unsigned long long)o.seed);
    std::printf("  covered whole at the start %s\n", Percent(d.hiddenAtStart).c_str());
    for (size_t i = 0; i < d.players.size(); ++i) {
        std::printf("  %-7s win rate %s\n", d.skills[i].c_str(), Interval(d.players[i]).c_str());
    }
    if (o.solve) {
        std::printf("  winnable with full information %s (%s undecided)\n",
                    Percent(d.WinnableShare()).c_str(), Percent(d.UndecidedShare()).c_str());
        if (d.slotDeals > 0) {
            // The median may be a range: 5 and 6 print as "5 to 6", while equal ends print as a
            // single number.
            const int low = d.SlotMedianLow(), high = d.SlotMedianHigh();
            std::printf(
                "  fewest winning slots over %d deals: median %s, largest %d, %s undecided\n",
                d.slotDeals,
                (std::to_string(low) + (high != low ? " to " + std::to_string(high) : "")).c_str(),
                d.SlotMax(), Percent(d.SlotUndecidedShare()).c_str());
        }
    }
    std::printf("  %.2f s\n", d.seconds);
}

}  // namespace

int Difficulty(const Args& args) {
    Options o(args, {"--kinds", "--deals", "--capacity", "--seed", "--nodes", "--threads",
                     "--skills", "--slot-deals", "--solve"});
    levels::DifficultyOptions d;
    const long long kinds = o.Number("--kinds", 0);
    d.deals = int(o.Number("--deals", d.deals));
    d.capacity = int(o.Number("--capacity", d.capacity));
    d.seed = uint64_t(o.Number("--seed", 1));
    d.nodeLimit = o.Number("--nodes", d.nodeLimit);
    d.threads = int(o.Number("--threads", 1));
    d.slotDeals = int(o.Number("--slot-deals", d.slotDeals));
    d.solve = o.Number("--solve", 1) != 0;
    // Number notes a malformed value and hands back the fallback, so this check has to come after
    // the last Number call.
    if (!o.Ok())
        return UsageError(o.Error());
    if (o.Has("--skills")) {
        // A given list replaces the default skills instead of adding to them.
        d.skills.clear();
        std::stringstream list(o.Text("--skills", ""));
        for (std::string name; std::getline(list, name, ',');) {
            const auto skill = levels::SkillNamed(name);
            if (!skill)
                return UsageError("unknown skill \"" + name + "\" (casual, medium or strong)");
            d.skills.push_back(*skill);
        }
    }
    if (o.Positional().empty())
        return UsageError("difficulty needs at least one level FILE");
    if (d.deals < 1 || d.capacity < 3 || d.nodeLimit < 1 || d.threads < 1 || d.slotDeals < 0)
        return UsageError("--deals, --nodes and --threads must be positive, --capacity at least 3");
    if (d.capacity > rules::Tray::kMaxSlots)
        return UsageError("--capacity is at most " + std::to_string(rules::Tray::kMaxSlots));
    int status = 0;
    for (const std::string& file : o.Positional()) {
        const game::LevelLoadResult r = game::LoadLevelFile(file);
        if (!r.level) {
            for (const std::string& e : r.errors)
                std::cerr << e << "\n";
            status = 1;
            continue;
        }
        // An explicit --kinds applies to every file; 0 means none was given and sends the lookup
        // to the manifest beside the level.
        d.kinds = int(kinds ? kinds : ManifestKinds(file));
        if (d.kinds < 1)
            return UsageError(file + ": difficulty needs --kinds K (the file is in no manifest)");
        PrintLevel(file, *r.level, d, levels::MeasureDifficulty(*r.level, d));
        // Measuring may take a while, so a finished level's report is pushed out at once even when
        // stdout is a pipe.
        std::fflush(stdout);
    }
    return status;
}

}  // namespace tools
