/*
 * Builds one pack of levels that follows a curve of target win rates. Piles from hand-drawn
 * layouts and generator shapes are combined with kind counts and measured in parallel on a set of
 * choosing deals. Then, target by target, the combinations are filtered and ranked by cost, the
 * best are measured again with the full settings, and the first that keeps the rules is written.
 * Levels are picked in order with no way back, since each choice sets the rate the next is
 * compared with and the outlines it must avoid.
 */
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <thread>

#include "commands.h"
#include "levels/board.h"
#include "levels/coverage.h"
#include "levels/difficulty.h"
#include "levels/generator.h"
#include "levels/layout_text.h"
#include "levels/level_asset.h"
#include "levels/manifest.h"
#include "levels/measure.h"
#include "levels/shapes.h"

namespace tools {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

constexpr int kMostKinds = 15;

// A pile the pack may ship: a hand-drawn layout or a generator shape at one card count.
struct Pile {
    // Names the layout or shape, and is what repeats are judged by: one shape at two card counts
    // is two piles with the same outline.
    std::string outline;
    bool drawn = false;
    uint64_t seed = 0;
    game::LevelAsset level;
    int cards = 0;
    int layers = 0;
    levels::ScreenUse use;
};

// A pile dealt with some kinds, with the players' rates on the deals that choose.
struct Option {
    size_t pile = 0;
    int kinds = 0;
    double casual = 0;
    double strong = 0;
};

// One step of the curve. A rest must be easier than the level before it by a set rise; a peak is
// merely let off the limit on steps, as is a plain level that follows either.
struct Target {
    double casual = 1;
    bool rest = false;
    bool peak = false;
    int minCards = 0;
    int maxCards = 1000;
    int minLayers = 1;
};

// Runs f(i) for i below n on `threads` threads; each result lands at its own index, so the
// outcome does not depend on the thread count.
template <class F>
void ForEach(size_t n, int threads, F f) {
    // Each thread takes the next free index from the shared counter, so every i below n is run
    // once, whatever the speed of the threads. f runs on several threads at once and may write
    // only to what belongs to its own i.
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < std::max(1, threads); ++t) {
        pool.emplace_back([&] {
            for (size_t i = next++; i < n; i = next++)
                f(i);
        });
    }
    for (std::thread& t : pool)
        t.join();
}

std::vector<Pile> Piles(const ordered_json& pack, double minCovered, std::string& error) {
    std::vector<Pile> piles;
    const auto add = [&](Pile p) {
        p.cards = int(p.level.Nodes.size());
        p.use = levels::MeasureScreenUse(p.level);
        // Layouts bring their layer count along; 0 asks for it to be measured here.
        if (!p.layers)
            p.layers = levels::MeasureShape(levels::PileOf(p.level)).layers;
        // A pile that leaves most of the board empty is refused.
        if (p.use.covered >= minCovered && p.use.scale == 1.0f)
            piles.push_back(std::move(p));
    };
    for (const std::string& file :
         levels::LayoutFiles(pack.value("layouts", std::string("assets/layouts")))) {
        levels::LayoutResult r = levels::CompileLayoutFile(file);
        if (!r.layout) {
            error = r.errors.empty() ? file : r.errors.front().Text();
            return {};
        }
        add({r.layout->name, true, 0, std::move(r.layout->level), 0, r.layout->layers, {}});
    }
    const std::vector<int> counts = pack.at("cardCounts").get<std::vector<int>>();
    for (const levels::Shape& s : levels::AllShapes()) {
        if (!s.layers.empty())
            continue;  // the tutorial's hand-placed lessons
        int previous = 0;
        for (int cards : counts) {
            levels::GenerateOptions g{
                s.name, 1, cards, 0, levels::kBoardAreaWidth, levels::kBoardAreaHeight};
            // A shape may give no level, or one of the same size as for the count before; both are
            // passed over, so that one pile is not listed twice.
            levels::GenerateResult r = levels::GenerateLevel(g);
            if (!r.level || int(r.level->Nodes.size()) == previous)
                continue;
            previous = int(r.level->Nodes.size());
            add({s.name, false, g.seed, std::move(*r.level), 0, 0, {}});
        }
    }
    return piles;
}

std::vector<Target> Targets(const ordered_json& pack) {
    std::vector<Target> targets;
    // at() throws when a step has no casual rate; the other fields fall back to defaults.
    for (const auto& t : pack.at("curve")) {
        Target x;
        x.casual = t.at("casual").get<double>();
        x.rest = t.value("rest", false);
        x.peak = t.value("peak", false);
        x.minCards = t.value("minCards", 0);
        x.maxCards = t.value("maxCards", 1000);
        x.minLayers = t.value("minLayers", 1);
        targets.push_back(x);
    }
    return targets;
}

const levels::Rate& RateOf(const levels::Difficulty& d, const char* skill) {
    static const levels::Rate none;
    const levels::Rate* r = d.RateOf(skill);
    return r ? *r : none;
}

}  // namespace

int BuildCurvePack(const ordered_json& pack, const ordered_json& plan, const fs::path& outDir,
                   int threads, std::vector<int>& kindsOut) {
    const std::string mode = pack.at("mode").get<std::string>();
    const ordered_json& select = plan.at("select");
    const ordered_json& measure = plan.at("difficulty");
    const int capacity = plan.at("capacity").get<int>();
    const double minCovered = pack.value("minCovered", 0.40);
    const double minStrong = pack.value("minStrong", 0.80);
    const double minWinnable = pack.value("minWinnable", 0.999);
    const double largestStep = pack.value("largestStep", 0.10);
    const double restRise = pack.value("restRise", 0.10);
    // The choosing deals are noisier than the shipped measure: keep a margin inside the rules.
    const double margin = pack.value("margin", 0.03);
    const size_t distinct = pack.value("distinct", size_t(10));
    // How much a pile whose box takes under 80 % of the board costs, in points of casual rate.
    const double boxWeight = pack.value("boxWeight", 0.05);
    // How much a hand-drawn layout not yet shown in the pack gains.
    const double newLayout = pack.value("newLayout", 0.03);
    const std::vector<int> kindsAllowed =
        pack.value("kinds", std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});

    std::string error;
    const std::vector<Pile> piles = Piles(pack, minCovered, error);
    if (!error.empty() || piles.empty()) {
        std::cerr << mode << ": " << (error.empty() ? "no pile fills the board" : error) << "\n";
        return 2;
    }
    const std::vector<Target> targets = Targets(pack);
    // No target takes a pile above this size, so measuring one would be wasted time.
    int most = 0;
    for (const Target& t : targets)
        most = std::max(most, t.maxCards);

    // Every pile with every kind count it can take, measured on the choosing deals.
    std::vector<Option> options;
    for (size_t p = 0; p < piles.size(); ++p) {
        if (piles[p].cards > most)
            continue;
        for (int k : kindsAllowed) {
            // Each kind needs at least three cards: a pile of 24 cards takes up to 8 kinds, as 3 *
            // 9 = 27 is too many.
            if (k >= 3 && k <= kMostKinds && 3 * k <= piles[p].cards)
                options.push_back({p, k, 0, 0});
        }
    }
    ForEach(options.size(), threads, [&](size_t i) {
        levels::DifficultyOptions d;
        d.kinds = options[i].kinds;
        d.capacity = capacity;
        d.deals = select.at("deals").get<int>();
        d.seed = select.at("seed").get<uint64_t>();
        // This pass reads only the two players' rates, so solving and slot deals are turned off.
        // Every option gets the same seed and number of deals, which makes the rates comparable.
        d.solve = false;
        d.slotDeals = 0;
        const levels::Difficulty r = levels::MeasureDifficulty(piles[options[i].pile].level, d);
        options[i].casual = RateOf(r, "casual").rate;
        options[i].strong = RateOf(r, "strong").rate;
    });
    std::printf("%s: %zu piles, %zu piles with kinds measured\n", mode.c_str(), piles.size(),
                options.size());

    // The settings behind the rates that go into the manifest. SettingsOf below reads them, so
    // they must be set by then; kinds is filled in for each level.
    levels::DifficultyOptions shipped;
    shipped.capacity = capacity;
    shipped.deals = measure.at("deals").get<int>();
    shipped.seed = measure.at("seed").get<uint64_t>();
    shipped.nodeLimit = measure.value("nodeLimit", shipped.nodeLimit);
    shipped.slotDeals = measure.value("slotDeals", shipped.slotDeals);
    shipped.threads = threads;

    levels::Manifest manifest;
    manifest.mode = mode;
    manifest.seed = plan.at("seed").get<uint64_t>();
    manifest.deals = shipped.deals;
    manifest.capacity = capacity;
    manifest.checkDeals = plan.at("check").at("deals").get<int>();
    manifest.checkNodeLimit = plan.at("check").at("nodeLimit").get<int64_t>();
    manifest.measure = levels::SettingsOf(shipped);
    const fs::path dir = outDir / mode;
    fs::create_directories(dir);
    // Files of an earlier pack go, the manifest among them, or a shorter pack would leave old
    // levels behind its last one.
    for (const auto& old : fs::directory_iterator(dir)) {
        if (old.path().extension() == ".json")
            fs::remove(old.path());
    }

    std::map<std::string, int> used;
    std::vector<std::string> recent;
    // The shipped casual rate of the level before, and whether it is judged for smoothness.
    double before = -1;
    bool beforeSmooth = false;
    const int tries = pack.value("tries", 12);
    for (size_t index = 0; index < targets.size(); ++index) {
        const Target& t = targets[index];
        const bool smooth = !t.rest && !t.peak;
        std::vector<std::pair<double, size_t>> ranked;
        // Why the other piles were passed over, for the message when none is left.
        int ofSize = 0, tooWeak = 0, seen = 0, steep = 0;
        for (size_t i = 0; i < options.size(); ++i) {
            const Option& o = options[i];
            const Pile& p = piles[o.pile];
            if (p.cards < t.minCards || p.cards > t.maxCards || p.layers < t.minLayers) {
                ++ofSize;
                continue;
            }
            if (o.strong < minStrong) {
                ++tooWeak;
                continue;
            }
            if (std::find(recent.begin(), recent.end(), p.outline) != recent.end()) {
                ++seen;
                continue;
            }
            // With the defaults the step allowed here is 0.10 - 0.03 = 0.07: after a level at
            // 0.60, a smooth one must lie between 0.53 and 0.67, and a rest must reach 0.60 + 0.10
            // + 0.03 = 0.73. before is -1 at the first level, which switches both rules off.
            if ((before >= 0 && smooth && beforeSmooth &&
                 std::abs(o.casual - before) > largestStep - margin) ||
                (before >= 0 && t.rest && o.casual < before + restRise + margin)) {
                ++steep;
                continue;
            }
            // Near the target first; then hand-drawn (a layout not yet shown
            // most of all), fuller, wider and less used piles.
            const double cost = std::abs(o.casual - t.casual) + (p.drawn ? 0 : 0.01) +
                                0.02 * std::max(0.0, 0.60 - p.use.covered) +
                                (p.use.box < 0.80 ? boxWeight : 0) + 0.004 * used[p.outline] -
                                (p.drawn && !used[p.outline] ? newLayout : 0);
            ranked.emplace_back(cost, i);
        }
        // Stable, so equal costs keep the order of options and do not depend on the sort.
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        const Option* chosen = nullptr;
        levels::Difficulty result;
        int tried = 0;
        for (const auto& [cost, i] : ranked) {
            if (tried++ >= tries)
                break;
            const Option& o = options[i];
            levels::DifficultyOptions d = shipped;
            d.kinds = o.kinds;
            levels::Difficulty r = levels::MeasureDifficulty(piles[o.pile].level, d);
            const double casual = RateOf(r, "casual").rate;
            // The rules are applied again to the full measurement, now without the margin. The
            // winnable share is tested only here, as the choosing pass did not solve the deals.
            if (r.WinnableShare() < minWinnable || RateOf(r, "strong").rate < minStrong)
                continue;
            if (before >= 0 && smooth && beforeSmooth && std::abs(casual - before) > largestStep)
                continue;
            if (before >= 0 && t.rest && casual < before + restRise)
                continue;
            // The first candidate to pass is taken, as the list is already in order of cost. The
            // pointer stays valid because options no longer grows.
            chosen = &o;
            result = std::move(r);
            break;
        }
        // Earlier choices are not undone: the files written so far stay, without a manifest. The
        // counts cover the filters above, each option under the first rule it failed, not those
        // that fell at the full measurement.
        if (!chosen) {
            std::cerr << mode << " level " << index << ": no pile meets the curve near " << t.casual
                      << " (" << ranked.size() << " close piles; passed over: " << ofSize
                      << " of other sizes, " << tooWeak << " too hard for the strong "
                      << "player, " << seen << " shown lately, " << steep
                      << " too far from the level before)\n";
            return 2;
        }
        const Pile& p = piles[chosen->pile];
        char file[32];
        // Numbered from 0, so the first level is 000.json.
        std::snprintf(file, sizeof file, "%03d.json", int(index));
        std::string writeError;
        if (!game::SaveLevelFile(p.level, (dir / file).string(), &writeError)) {
            std::cerr << writeError << "\n";
            return 1;
        }
        // A second measurement, made only from numbers held in the manifest and the entry's kinds,
        // so that its wins can be reproduced from them.
        levels::MeasureOptions m;
        m.kinds = chosen->kinds;
        m.deals = manifest.checkDeals;
        m.capacity = capacity;
        m.seed = manifest.seed;
        m.nodeLimit = manifest.checkNodeLimit;
        const levels::Measurement check = levels::MeasureLevel(levels::PileOf(p.level), m);

        levels::ManifestEntry e;
        e.file = file;
        e.name = p.outline;
        e.shape = p.outline;
        e.drawn = p.drawn;
        e.kinds = chosen->kinds;
        e.cards = p.cards;
        e.layers = p.layers;
        e.seed = p.seed;
        e.covered = p.use.covered;
        e.box = p.use.box;
        e.optimalWinRate = result.WinnableShare();
        e.unknownShare = result.UndecidedShare();
        e.greedyWinRate = RateOf(result, "casual").rate;
        e.slotPeak = levels::RecordOf(result).slotMedianHigh;
        e.checkWins = check.wins;
        e.target = t.casual;
        e.rest = t.rest;
        e.peak = t.peak;
        e.difficulty = levels::RecordOf(result);
        manifest.levels.push_back(e);
        kindsOut.push_back(e.kinds);
        // The next level is compared with the full measurement, not with the estimate used for
        // ranking.
        before = e.greedyWinRate;
        beforeSmooth = smooth;
        ++used[p.outline];
        recent.push_back(p.outline);
        // Keeps distinct - 1 outlines: with 10, the list is cut back to 9 after each level, so ten
        // levels in a row have ten different outlines.
        if (recent.size() + 1 > distinct)
            recent.erase(recent.begin());
        std::printf(
            "%s %s %-12s cards %3d kinds %2d layers %d covered %4.1f%% target %5.1f%% "
            "casual %5.1f%% strong %5.1f%% winnable %5.1f%%%s%s\n",
            mode.c_str(), file, p.outline.c_str(), p.cards, e.kinds, p.layers, 100 * p.use.covered,
            100 * t.casual, 100 * e.greedyWinRate, 100 * RateOf(result, "strong").rate,
            100 * e.optimalWinRate, t.rest ? " rest" : "", t.peak ? " peak" : "");
        std::fflush(stdout);
    }
    // Written last, after every level file has been saved; a run that stops earlier leaves no
    // manifest.
    if (!levels::WriteManifest(manifest, (dir / "manifest.json").string(), &error)) {
        std::cerr << error << "\n";
        return 1;
    }
    return 0;
}

}  // namespace tools
