/*
 * Builds the level packs described by a JSON plan. For each planned level, Candidates generates
 * piles and keeps those whose casual-player rate is near the target, and BuildPack then runs the
 * costlier full search on them, best first, until one is won often enough. The chosen level is
 * saved and its measurements go into the pack's manifest, which is written after all the levels.
 * Pack reads the plan, runs the packs in order and, for two of the modes, stores the kinds counts
 * in the game's config through WriteKinds. A failure in any pack ends the run.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

#include "commands.h"
#include "levels/board.h"
#include "levels/difficulty.h"
#include "levels/generator.h"
#include "levels/level_asset.h"
#include "levels/manifest.h"
#include "levels/measure.h"
#include "levels/shapes.h"

namespace tools {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// The game has fifteen kinds of picture.
constexpr int kMostKinds = 15;

// A pile the pack may ship for a level, with its casual-player rate.
struct Candidate {
    // The recipe is kept instead of the level itself; BuildPack generates the pile again from it,
    // which relies on equal options giving an equal pile.
    levels::GenerateOptions generate;
    int kinds = 0;
    double greedy = 0;
};

// Settings for a whole run. Pack replaces the defaults with the plan file's values, and BuildPack
// lets a pack change the steps and the tolerance for itself.
struct PlanSettings {
    uint64_t seed = 1;
    int deals = 200;
    int capacity = 7;
    int64_t nodeLimit = 1'000'000;
    // Used twice: as the number of deals examined for slots in the full search, and as the number
    // of deals in the shorter check run.
    int checkDeals = 20;
    int64_t checkNodeLimit = 20000;
    int seedsPerShape = 3;
    // Changes of the planned card and kind counts a level may take to meet its target.
    std::vector<int> cardSteps{0};
    std::vector<int> kindSteps{0};
    // Candidates farther than this from the target are never shipped.
    double tolerance = 1;
    int threads = 1;
    // How each shipped level's difficulty is measured on fresh deals; not at all without it.
    std::optional<levels::DifficultyOptions> difficulty;
};

// The cast matters because toupper is undefined for negative values, which a plain char may hold.
std::string Capitalised(std::string s) {
    if (!s.empty())
        s[0] = char(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

// Every pile within the tolerance of the level's target, best first: the listed shapes (every
// picture shape when none is listed) with a few generator seeds and slightly changed card and
// kind counts. The shapes of the two levels before are skipped so
// neighbouring levels never look alike.
std::vector<Candidate> Candidates(const ordered_json& entry, const std::vector<std::string>& recent,
                                  const PlanSettings& plan, const std::vector<int>& cardSteps,
                                  const std::vector<int>& kindSteps, std::string& error) {
    // cards and kinds are required: at() throws when they are missing, and Pack turns that into an
    // error about the plan. The other keys have defaults.
    const int cards = entry.at("cards").get<int>();
    const int kinds = entry.at("kinds").get<int>();
    const double target = entry.value("greedy", 1.0);
    const double tolerance = entry.value("tolerance", plan.tolerance);
    std::vector<std::string> shapes;
    if (entry.contains("shapes")) {
        shapes = entry.at("shapes").get<std::vector<std::string>>();
    } else {
        for (const levels::Shape& s : levels::AllShapes()) {
            // A shape that brings its own layers takes part only when the entry lists it.
            if (s.layers.empty())
                shapes.push_back(s.name);
        }
    }
    std::vector<Candidate> found;
    // Two rates between 0 and 1 differ by at most 1, so a value still at 2 after the loops means
    // that no pile was measured.
    double closest = 2;
    // Start the round at a different shape for each level, so ties do not favour the first ones.
    const size_t first = size_t(entry.value("index", 0)) * 7;
    for (int dk : kindSteps) {
        const int k = kinds + dk;
        if (k < 1 || k > kMostKinds)
            continue;
        for (int dc : cardSteps) {
            const int c = cards + dc;
            if (c < 3)
                continue;
            for (size_t i = 0; i < shapes.size(); ++i) {
                const std::string& shape = shapes[(first + i) % shapes.size()];
                // Recent shapes are skipped only if the list is longer than the recent ones. With
                // two listed shapes and two recent ones, skipping could leave nothing to choose
                // from.
                if (shapes.size() > recent.size() &&
                    std::find(recent.begin(), recent.end(), shape) != recent.end()) {
                    continue;
                }
                for (int s = 1; s <= plan.seedsPerShape; ++s) {
                    levels::GenerateOptions g{shape, uint64_t(s), c, entry.value("layers", 0)};
                    levels::GenerateResult r = levels::GenerateLevel(g);
                    if (!r.level) {
                        // Only the last generator error is kept, and it is reported if no pile at
                        // all could be measured.
                        error = r.error;
                        continue;
                    }
                    levels::MeasureOptions m;
                    m.kinds = k;
                    m.deals = plan.deals;
                    m.capacity = plan.capacity;
                    m.seed = plan.seed;
                    // Leaves out the full search, since only the casual player's rate is needed to
                    // narrow the field. BuildPack runs the search later on the survivors.
                    m.solve = false;
                    m.threads = plan.threads;
                    const double greedy =
                        levels::MeasureLevel(levels::PileOf(*r.level), m).GreedyRate();
                    // Updated for rejected piles too, so that the message can say how near the
                    // best attempt came.
                    closest = std::min(closest, std::abs(greedy - target));
                    if (std::abs(greedy - target) <= tolerance)
                        found.push_back({g, k, greedy});
                }
            }
        }
    }
    // Half a point per kind and a quarter per triple of cards away from the plan, so the counts
    // only move when that brings the pile clearly closer to the target.
    const auto cost = [&](const Candidate& c) {
        // Example with target 0.50 and a pile at 0.52 that has one kind and three cards more than
        // planned: 0.02 + 0.005 + 0.0025 = 0.0275. A pile with the planned counts at 0.525 costs
        // 0.025 and goes first.
        return std::abs(c.greedy - target) + 0.005 * std::abs(c.kinds - kinds) +
               0.0025 * std::abs(c.generate.cards - cards) / 3;
    };
    std::stable_sort(found.begin(), found.end(),
                     [&](const Candidate& a, const Candidate& b) { return cost(a) < cost(b); });
    // Once something was measured, the distance to the target says more than an earlier generator
    // error, so it replaces it.
    if (found.empty() && closest < 2) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "no pile within %.1f points of the target %.1f%% (closest %.1f points)",
                      100 * tolerance, 100 * target, 100 * closest);
        error = text;
    }
    return found;
}

// Returns 0 on success, 1 when a file cannot be written and 2 when no pile suits a level. One
// kinds count per finished level is appended to kindsOut, in level order.
int BuildPack(const ordered_json& pack, const PlanSettings& plan, const fs::path& outDir,
              std::vector<int>& kindsOut) {
    levels::Manifest manifest;
    manifest.mode = pack.at("mode").get<std::string>();
    manifest.seed = plan.seed;
    manifest.deals = plan.deals;
    manifest.capacity = plan.capacity;
    manifest.checkDeals = plan.checkDeals;
    manifest.checkNodeLimit = plan.checkNodeLimit;
    const fs::path dir = outDir / manifest.mode;
    fs::create_directories(dir);
    // Clears out the previous pack, so that a shorter plan leaves no stale levels behind. The old
    // manifest also ends in .json and goes with them.
    for (const auto& old : fs::directory_iterator(dir)) {
        if (old.path().extension() == ".json")
            fs::remove(old.path());
    }
    // A pack may narrow the changes of counts, e.g. to keep every kind in play, or widen the
    // tolerance where the piles are drawn by hand.
    const std::vector<int> cardSteps = pack.value("cardSteps", plan.cardSteps);
    const std::vector<int> kindSteps = pack.value("kindSteps", plan.kindSteps);
    // Works on a copy because the plan is shared with the packs that follow. For the tolerance, a
    // level's own value beats the pack's, and the pack's beats the plan's.
    PlanSettings packPlan = plan;
    packPlan.tolerance = pack.value("tolerance", plan.tolerance);
    // How many levels before a level must show other shapes.
    const size_t distinct = pack.value("distinct", size_t(2));
    const double packOptimal = pack.value("minOptimal", 0.6);
    // The shapes of the last levels, which the next one must not repeat.
    std::vector<std::string> recent;
    int index = 0;
    for (const auto& entry : pack.at("levels")) {
        std::string error;
        // The entry is const and Candidates reads the position from the JSON, so the index is
        // added to a copy.
        ordered_json indexed = entry;
        indexed["index"] = index;
        const std::vector<Candidate> candidates =
            Candidates(indexed, recent, packPlan, cardSteps, kindSteps, error);
        const double minOptimal = entry.value("minOptimal", packOptimal);
        // The closest pile whose deals the full search wins often enough.
        std::optional<game::LevelAsset> level;
        // Points into candidates, which outlives it within this round. When the loop breaks,
        // level, m and full all belong to the candidate that c points to, and the code below
        // depends on that.
        const Candidate* c = nullptr;
        levels::MeasureOptions m;
        levels::Measurement full;
        // The candidates come cheapest first, so the first one that passes is taken and the full
        // search is not spent on the rest.
        for (const Candidate& candidate : candidates) {
            level = levels::GenerateLevel(candidate.generate).level;
            m = levels::MeasureOptions{};
            m.kinds = candidate.kinds;
            m.deals = plan.deals;
            m.capacity = plan.capacity;
            m.seed = plan.seed;
            m.nodeLimit = plan.nodeLimit;
            m.slotPeakDeals = plan.checkDeals;
            m.threads = plan.threads;
            full = levels::MeasureLevel(levels::PileOf(*level), m);
            if (full.WinRate() >= minOptimal) {
                c = &candidate;
                break;
            }
            // Only seen if no candidate passes, because the error is read only while c is null.
            error = "every close pile is won by the full search too rarely";
        }
        if (!c) {
            std::cerr << manifest.mode << " level " << index << ": " << error << "\n";
            return 2;
        }
        // Keeps the last distinct shapes: with 2, after levels shaped A, B and C the list holds B
        // and C. With 0 the shape is dropped again at once and nothing is ever skipped.
        recent.push_back(c->generate.shape);
        if (recent.size() > distinct)
            recent.erase(recent.begin());
        char file[16];
        // Zero padding makes the names sort in level order: index 7 gives 007.json.
        std::snprintf(file, sizeof file, "%03d.json", index);
        std::string writeError;
        if (!game::SaveLevelFile(*level, (dir / file).string(), &writeError)) {
            std::cerr << writeError << "\n";
            return 1;
        }
        const rules::Pile board = levels::PileOf(*level);
        // Reuses the chosen pile's kinds, capacity and seed for a second run with the check's own
        // deals and node limit. The manifest holds both limits next to the number of wins, so the
        // run can be repeated and compared.
        m.deals = plan.checkDeals;
        m.nodeLimit = plan.checkNodeLimit;
        m.slotPeakDeals = 0;
        const levels::Measurement check = levels::MeasureLevel(board, m);

        levels::ManifestEntry e;
        if (plan.difficulty) {
            // The plan's options are copied because kinds differs from level to level.
            levels::DifficultyOptions options = *plan.difficulty;
            options.kinds = m.kinds;
            options.capacity = plan.capacity;
            options.threads = plan.threads;
            e.difficulty = levels::RecordOf(levels::MeasureDifficulty(*level, options));
            // Set again for every level, but between the levels of a pack only the kinds count in
            // these options changes.
            manifest.measure = levels::SettingsOf(options);
        }
        // Just the bare file name, since ManifestKinds compares it with the last part of a level's
        // path.
        e.file = file;
        e.name = entry.value("name", Capitalised(c->generate.shape));
        e.shape = c->generate.shape;
        e.kinds = m.kinds;
        e.cards = board.CardCount();
        e.seed = c->generate.seed;
        e.optimalWinRate = full.WinRate();
        e.unknownShare = full.UnknownShare();
        e.greedyWinRate = full.GreedyRate();
        e.slotPeak = full.MedianSlotPeak();
        e.checkWins = check.wins;
        // Uses the same default as Candidates, so the recorded target is the one the pile was
        // chosen by.
        e.target = entry.value("greedy", 1.0);
        e.rest = entry.value("rest", false);
        manifest.levels.push_back(e);
        kindsOut.push_back(e.kinds);
        std::printf(
            "%s %s %-10s cards %3d kinds %2d optimal %5.1f%% unknown %4.1f%% greedy %5.1f%% "
            "target %5.1f%% slots %d (%zu close piles)\n",
            manifest.mode.c_str(), file, e.shape.c_str(), e.cards, e.kinds, 100 * e.optimalWinRate,
            100 * e.unknownShare, 100 * e.greedyWinRate, 100 * e.target, e.slotPeak,
            candidates.size());
        if (e.difficulty) {
            for (const levels::LevelDifficulty::Player& p : e.difficulty->players) {
                std::printf("    %s %5.1f%% [%5.1f%%, %5.1f%%]", p.skill.c_str(), 100 * p.rate.rate,
                            100 * p.rate.low, 100 * p.rate.high);
            }
            std::printf("    winnable %5.1f%% covered %4.1f%%\n", 100 * e.difficulty->winnable,
                        100 * e.difficulty->hiddenAtStart);
        }
        std::fflush(stdout);
        ++index;
    }
    std::string error;
    // Written last, so a folder with a manifest had all its levels saved first.
    if (!levels::WriteManifest(manifest, (dir / "manifest.json").string(), &error)) {
        std::cerr << error << "\n";
        return 1;
    }
    return 0;
}

// Sets the kind lists in the flat tuning file, keeping every other key.
bool WriteKinds(const fs::path& config, const std::string& key, const std::vector<int>& kinds) {
    ordered_json doc = ordered_json::object();
    // A missing config starts as an empty object. The stream lives only within this if, so the
    // file is closed before it is opened for writing below.
    if (std::ifstream in(config); in) {
        // Parsing without exceptions gives a discarded value for broken JSON. Returning false then
        // leaves the file as it was instead of replacing it with a single key.
        doc = ordered_json::parse(in, nullptr, false);
        if (doc.is_discarded() || !doc.is_object())
            return false;
    }
    doc[key] = kinds;
    // Written by hand to get one key per line with its list kept on that line, such as "key":
    // [5,6,7]; an indented dump would spread the list over many lines. ordered_json keeps the keys
    // in their old order.
    std::string out = "{\n";
    size_t i = 0;
    for (const auto& [k, v] : doc.items()) {
        // The counter is raised before the comparison, so the last key is the one that gets no
        // comma.
        out += "  " + ordered_json(k).dump() + ": " + v.dump() + (++i < doc.size() ? ",\n" : "\n");
    }
    out += "}\n";
    std::ofstream file(config, std::ios::trunc);
    file << out;
    return bool(file);
}

}  // namespace

int Pack(const Args& args) {
    Options o(args, {"--plan", "--out", "--config", "--only", "--threads"});
    const std::string planPath = o.Text("--plan", "tools/levels/pack_plan.json");
    const fs::path outDir = o.Text("--out", "assets/levels");
    const fs::path config = o.Text("--config", "assets/config/game.json");
    const std::string only = o.Text("--only", "");
    PlanSettings plan;
    plan.threads = int(o.Number("--threads", 8));
    // Checked after --threads has been read, because a malformed number is only noticed by Number.
    if (!o.Ok()) {
        std::cerr << "tiletray-levels: " << o.Error() << "\n";
        return 2;
    }
    std::ifstream in(planPath);
    const ordered_json doc = ordered_json::parse(in, nullptr, false);
    if (!in || doc.is_discarded()) {
        std::cerr << planPath << ": cannot read the plan\n";
        return 2;
    }
    // A missing key or a value of the wrong type throws from anywhere below, BuildPack included,
    // and ends as one message with status 2.
    try {
        plan.seed = doc.at("seed").get<uint64_t>();
        plan.deals = doc.at("deals").get<int>();
        plan.capacity = doc.at("capacity").get<int>();
        plan.nodeLimit = doc.at("nodeLimit").get<int64_t>();
        plan.checkDeals = doc.at("check").at("deals").get<int>();
        plan.checkNodeLimit = doc.at("check").at("nodeLimit").get<int64_t>();
        plan.seedsPerShape = doc.value("seedsPerShape", 3);
        plan.cardSteps = doc.value("cardSteps", plan.cardSteps);
        plan.kindSteps = doc.value("kindSteps", plan.kindSteps);
        plan.tolerance = doc.value("tolerance", plan.tolerance);
        // Without this section plan.difficulty stays empty and BuildPack skips the measurement on
        // fresh deals. With it, deals and seed are required, while the rest falls back to the
        // library's defaults.
        if (doc.contains("difficulty")) {
            const ordered_json& d = doc.at("difficulty");
            levels::DifficultyOptions options;
            options.deals = d.at("deals").get<int>();
            options.seed = d.at("seed").get<uint64_t>();
            options.nodeLimit = d.value("nodeLimit", options.nodeLimit);
            options.slotDeals = d.value("slotDeals", options.slotDeals);
            if (d.contains("skills")) {
                // The plan's skills replace the default ones, so they are cleared before the names
                // are looked up.
                options.skills.clear();
                for (const std::string& name : d.at("skills").get<std::vector<std::string>>()) {
                    const auto skill = levels::SkillNamed(name);
                    if (!skill) {
                        std::cerr << planPath << ": unknown skill \"" << name << "\"\n";
                        return 2;
                    }
                    options.skills.push_back(*skill);
                }
            }
            plan.difficulty = options;
        }
        for (const auto& pack : doc.at("packs")) {
            const std::string mode = pack.at("mode").get<std::string>();
            if (!only.empty() && mode != only)
                continue;
            std::vector<int> kinds;
            // A nonzero status stops here, before the config is touched, so it never receives the
            // kinds of an unfinished pack. Packs built earlier in the run stay as written.
            if (const int status = BuildPack(pack, plan, outDir, kinds))
                return status;
            // Only these two modes have a kinds list in the config; for others the key is null and
            // the config is left alone.
            const char* key = mode == "tutorial"    ? "amountImageTutorial"
                              : mode == "adventure" ? "amountImageNormal"
                                                    : nullptr;
            if (key && !WriteKinds(config, key, kinds)) {
                std::cerr << config.string() << ": cannot update " << key << "\n";
                return 1;
            }
        }
    } catch (const nlohmann::json::exception& e) {
        std::cerr << planPath << ": " << e.what() << "\n";
        return 2;
    }
    return 0;
}

}  // namespace tools
