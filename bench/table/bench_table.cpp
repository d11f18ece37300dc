// The one table of `./dev bench`: the game against the floor (a bare SDL2 program, bench/floor)
// in one run on this machine, in a real window (run it under Xvfb) on SDL's software renderer at
// 1053x1872. Start-up, memory and idle CPU are medians of interleaved runs of whole processes;
// play frames come from the game's --frame-stats while a script taps through a shipped level;
// the rest comes from the in-process benchmark programs next to this one. Details go to the log.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "levels/board.h"
#include "levels/greedy.h"
#include "levels/level_asset.h"
#include "levels/solver.h"
#include "processes.h"
#include "stats.h"

namespace {

namespace fs = std::filesystem;
using bench::Child;
using bench::Median;
using bench::Quantile;
using bench::RunStats;

constexpr const char* kSize = "1053x1872";
// Where the game keeps its cards and its Play button; the play run taps them by name.
constexpr const char* kBoard = "Game/View/ShowMap/CardsRect/Board";
constexpr const char* kPlayButton = "Home/Screen/Pages/Content/Main/ButtonPlay";
// One scripted frame in seconds. MeasurePlay divides a wait by it to learn how many frames the
// wait adds to the stats, so a wait of 1 s counts as 60 frames.
constexpr double kStep = 1.0 / 60.0;
// About 16.67 ms. A drawn frame counts as missed when its work takes strictly longer than this.
constexpr double kFrameBudgetMs = 1000.0 / 60.0;
// Game time on the home screen before the play run taps Play, and on the game screen before its
// first tap on a card.
constexpr double kHomeSettle = 1.0;
constexpr double kPlaySettle = 1.5;

// The settings of a run. ParseArgs fills them and checks their ranges; release and work have no
// default and must be given, while tapWait and redraws keep the values set here because no
// argument changes them.
struct Config {
    std::string root = ".";
    // A build directory: main takes the game from tiletray in it, and the floor and the in-process
    // programs from its bench directory.
    std::string release;
    // The build `./dev play` runs, and its preset's name; empty when there is none.
    std::string play;
    std::string playName;
    // Receives the logs, stats files, scripts, JSON results and the data directories of the runs.
    // main creates it before anything is written there.
    std::string work;
    int rounds = 5;
    // Seconds between a program's first frame and the start of its CPU measurement, so that
    // start-up work is not counted as idle work.
    double settle = 1.0;
    // Seconds over which idle CPU is measured. It must be above zero, because the result is
    // divided by the time that passed.
    double idle = 3.0;
    int playRuns = 3;
    // The most taps a play run makes. ParseArgs refuses fewer than 10, since Plan rejects a plan
    // with fewer than 10 taps.
    int taps = 60;
    // Seconds waited after a tap. At 60 frames per second 0.2 s is 12 frames.
    double tapWait = 0.2;
    // Counted from zero: 99 reads 099.json and is shown to the reader as adventure level 100.
    int level = 99;
    int redraws = 120;
    bool all = false;
};

// Null until main opens it, and still null if it cannot be opened. Log does nothing then, and main
// skips it when it prints the table.
std::FILE* gLog = nullptr;

// The zero point of the times in the log, taken from the monotonic clock so that a change of the
// wall clock does not shift them.
int64_t gBegun = 0;

// Takes a printf format, so the arguments must match it and a std::string has to be passed as
// c_str().
template <typename... Args>
void Log(const char* format, Args... args) {
    if (gLog) {
        std::fprintf(gLog, "%7.1f s  ", double(bench::MonotonicNs() - gBegun) / 1e9);
        std::fprintf(gLog, format, args...);
        std::fputc('\n', gLog);
        // Flushed line by line, so the log shows how far the bench came even if it is stopped
        // midway.
        std::fflush(gLog);
    }
}

// Goes to stderr, which leaves stdout to the table.
void Progress(const std::string& text) {
    std::fprintf(stderr, "\033[1m%s\033[0m\n", text.c_str());
    Log("== %s", text.c_str());
}

std::string Fixed(double value, int digits) {
    char buf[64];
    // snprintf cuts off what does not fit in the buffer, so a huge value gives a shortened text
    // rather than an overrun.
    std::snprintf(buf, sizeof buf, "%.*f", digits, value);
    return buf;
}

// Milliseconds with about three significant digits.
std::string Ms(double ms) {
    // 123.4 gives "123 ms", 16.67 gives "16.7 ms", 2.346 gives "2.35 ms" and 0.5 gives "0.500 ms".
    // The limits are compared before rounding, so 9.996 prints as "10.00 ms".
    if (ms >= 100)
        return Fixed(ms, 0) + " ms";
    if (ms >= 10)
        return Fixed(ms, 1) + " ms";
    if (ms >= 1)
        return Fixed(ms, 2) + " ms";
    return Fixed(ms, 3) + " ms";
}

// Fewer digits for larger ratios: 12.3 gives "12 ×", 1.53 gives "1.5 ×" and 0.42 gives "0.42 ×".
std::string Times(double ratio) {
    return Fixed(ratio, ratio >= 10 ? 0 : (ratio >= 1 ? 1 : 2)) + " ×";
}

// A fresh data directory for one run, so every run starts alike.
std::string FreshDir(const Config& config, const std::string& name) {
    // One counter for every name, so two calls in a process get different directories. It starts
    // at 0 in the next process, which is why a directory left by an earlier bench is removed
    // first.
    static int next = 0;
    const std::string dir = config.work + "/data/" + name + "-" + std::to_string(next++);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Shared by the child processes for their output, except that the probe and play runs send stdout
// to files of their own, where ReadDeal looks for the cards. main deletes it at the start of a
// bench.
std::string LogPath(const Config& config) {
    return config.work + "/programs.log";
}

// ---- whole processes at rest ----------------------------------------------------------------

struct AtRest {
    // Set as the last step of MeasureAtRest. A failed run can already hold some figures, so they
    // count only when this is true.
    bool ok = false;
    std::string error;
    double firstFrameMs = 0;
    double idleCpuPer10s = 0;
    double peakMb = 0;
    std::string renderer;
};

// Starts `argv`, notes when its first frame is on the screen, lets it settle, measures the CPU it
// uses at rest, then closes it and reads its peak memory.
AtRest MeasureAtRest(const Config& config, const std::string& what, std::vector<std::string> argv,
                     const std::string& statsPath) {
    AtRest r;
    // The rounds reuse one stats path. Without this, the wait below could find the first frame of
    // the previous run and report its time.
    fs::remove(statsPath);
    Child child;
    Log("%s: starting", what.c_str());
    if (!child.Start(argv, LogPath(config), LogPath(config), &r.error))
        return r;
    // Gives up after 60 s.
    const std::optional<long long> first =
        bench::WaitForValue(statsPath, "first_frame_ns", child, 60.0);
    if (!first) {
        // The child has to be stopped before the message is built, as its exit code comes from
        // there.
        const bench::Ended end = child.Stop(5);
        r.error = what + " showed no frame (exit code " + std::to_string(end.code) + ")";
        return r;
    }
    // Both times are nanoseconds and must come from the same clock for the difference to mean
    // anything; dividing by 1e6 gives milliseconds.
    r.firstFrameMs = double(*first - child.StartedNs()) / 1e6;
    bench::SleepSeconds(config.settle);
    // Each CPU reading is followed at once by a clock reading, so the two intervals match closely.
    const std::optional<double> cpu0 = child.CpuSeconds();
    const int64_t t0 = bench::MonotonicNs();
    bench::SleepSeconds(config.idle);
    const std::optional<double> cpu1 = child.CpuSeconds();
    const int64_t t1 = bench::MonotonicNs();
    // Read while the process is still alive. After Stop there is only the peak in Ended, which
    // also covers the children it waited for and serves as the fallback below.
    const std::optional<long> ownPeak = child.OwnPeakRssKb();
    const bench::Ended end = child.Stop(15);
    // Checked after Stop, so the process is closed on this path too.
    if (!cpu0 || !cpu1) {
        r.error = what + ": its CPU time cannot be read";
        return r;
    }
    // Divides by the time that really passed, because a sleep can last longer than asked. For
    // example, 0.003 s of CPU in 3 s becomes 0.01 s per 10 s.
    r.idleCpuPer10s = (*cpu1 - *cpu0) * 10.0 / (double(t1 - t0) / 1e9);
    // Its own peak: a helper process it ran and waited for (a renderer probe) is not resident in
    // it.
    r.peakMb = double(ownPeak ? *ownPeak : end.peakRssKb) / 1024.0;
    RunStats stats;
    std::string error;
    // The renderer is just a note for the reader: if the stats cannot be read its name stays empty
    // and the run still counts.
    if (bench::ReadStats(statsPath, &stats, &error))
        r.renderer = stats.renderer;
    // A program that crashes or has to be killed on closing spoils the run, though its figures are
    // already filled in; MedianOf leaves it out because ok stays false.
    if (end.code != 0) {
        r.error = what + " ended with code " + std::to_string(end.code) +
                  (end.killed ? " (killed: it did not close)" : "");
        return r;
    }
    Log("%s: first frame %.1f ms, idle %.4f s per 10 s, peak %.1f MB (with its children %.1f MB), "
        "renderer %s",
        what.c_str(), r.firstFrameMs, r.idleCpuPer10s, r.peakMb, double(end.peakRssKb) / 1024.0,
        r.renderer.c_str());
    r.ok = true;
    return r;
}

// Medians over the runs that worked; the first error when none did.
struct AtRestMedian {
    bool ok = false;
    std::string error;
    double firstFrameMs = 0, idleCpuPer10s = 0, peakMb = 0;
    // A set, so that if some runs fell back to another renderer, both names reach the line under
    // the table.
    std::set<std::string> renderers;
    int runs = 0;
};

// Failed runs are skipped rather than counted as zero, and one good run is enough for ok. When
// none worked the medians come from empty lists, so callers must look at ok before they use a
// figure.
AtRestMedian MedianOf(const std::vector<AtRest>& runs) {
    AtRestMedian m;
    std::vector<double> first, idle, peak;
    for (const AtRest& r : runs) {
        if (!r.ok) {
            if (m.error.empty())
                m.error = r.error;
            continue;
        }
        first.push_back(r.firstFrameMs);
        idle.push_back(r.idleCpuPer10s);
        peak.push_back(r.peakMb);
        m.renderers.insert(r.renderer);
    }
    m.runs = int(first.size());
    m.ok = m.runs > 0;
    m.firstFrameMs = Median(first);
    m.idleCpuPer10s = Median(idle);
    m.peakMb = Median(peak);
    return m;
}

// The floor's drawing times in milliseconds: a whole redraw, the full-window copy, and presenting
// the whole window or one tile's area. main uses the same type again for the medians over the
// rounds.
struct FloorRedraw {
    bool ok = false;
    std::string error;
    double redrawMedian = 0, redrawP99 = 0, blitMedian = 0, presentMedian = 0, partMedian = 0;
};

FloorRedraw MeasureFloorRedraw(const Config& config, const std::string& floor) {
    FloorRedraw r;
    const std::string stats = config.work + "/floor_redraw.stats";
    fs::remove(stats);
    Child child;
    if (!child.Start({floor, "--stats", stats, "--redraws", std::to_string(config.redraws)},
                     LogPath(config), LogPath(config), &r.error))
        return r;
    // The floor ends by itself after the requested redraws, so this waits for it instead of asking
    // it to close as MeasureAtRest does.
    const bench::Ended end = child.Wait(120);
    RunStats s;
    // The stats are read only after a zero exit code, so r.error is still empty when the program
    // failed or recorded no redraw, and the exit code becomes the message.
    if (end.code != 0 || !bench::ReadStats(stats, &s, &r.error) || s.redrawMs.empty()) {
        if (r.error.empty())
            r.error = "the floor's redraws ended with code " + std::to_string(end.code);
        return r;
    }
    r.redrawMedian = Median(s.redrawMs);
    r.redrawP99 = Quantile(s.redrawMs, 0.99);
    r.blitMedian = Median(s.blitMs);
    r.presentMedian = Median(s.presentMs);
    r.partMedian = Median(s.presentPartMs);
    Log("floor redraw: median %.2f ms, p99 %.2f ms, blit %.2f ms, present alone %.3f ms, of one "
        "tile's area %.3f ms",
        r.redrawMedian, r.redrawP99, r.blitMedian, r.presentMedian, r.partMedian);
    r.ok = true;
    return r;
}

// ---- the play run ------------------------------------------------------------------------------

// The kinds of the cards as the game dealt them, read from a run's `print` lines: one kind per
// distinct picture, by card id.
std::map<int, std::string> ReadDeal(const std::string& printed) {
    // Keyed by card id, so a card printed twice takes one place, with the later picture. Plan can
    // therefore compare the size with the number of cards.
    std::map<int, std::string> pictures;
    std::istringstream lines(printed);
    std::string line;
    const std::string prefix = std::string(kBoard) + "/Card";
    while (std::getline(lines, line)) {
        // Other output of the game shares the file; just the lines that start with the path of a
        // card are taken.
        if (line.rfind(prefix, 0) != 0)
            continue;
        const size_t emoji = line.find(" emoji=");
        if (emoji == std::string::npos)
            continue;
        // atoi stops at the first character that is not a digit, so "12/Face/Icon" gives card 12.
        // The 7 is the length of " emoji=", and the picture is the rest of the line.
        pictures[std::atoi(line.c_str() + prefix.size())] = line.substr(emoji + 7);
    }
    return pictures;
}

// A file that cannot be opened gives an empty string. The callers notice it later, as a deal with
// no cards or as JSON that does not parse.
std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The taps of the play run: a winning line when the search finds one, else the casual player's
// taps up to the one that would fill the tray.
std::vector<int> PlanTaps(const rules::Pile& board, const std::vector<int>& kinds, int most,
                          bool* winning) {
    // The solver and the fallback below must use the same tray size, or the taps of one would be
    // planned under other rules than those of the other.
    constexpr int kCapacity = 7;
    levels::SolveOptions options;
    options.capacity = kCapacity;
    levels::SolveResult solved = levels::SolveDeal(board, kinds, options);
    std::vector<int> taps;
    *winning = solved.outcome == levels::Outcome::Win;
    if (*winning) {
        taps = solved.line;
    } else {
        // Plays the deal on a copy of the rules. The card goes into the tray before its id is
        // recorded, so the tap that fills the tray ends the loop and stays out of the list; Take
        // then uncovers the next choices.
        rules::Board play(board, kinds);
        rules::Tray tray(kCapacity);
        while (!play.Empty()) {
            const int id = levels::ChooseGreedyCard(play, tray);
            if (tray.Place(id, play.KindOf(id)).full)
                break;
            taps.push_back(id);
            play.Take(id);
        }
    }
    // Keeps the first taps, since later ones depend on the cards taken before them. A shortened
    // winning line still reports winning as true.
    if (int(taps.size()) > most)
        taps.resize(size_t(most));
    return taps;
}

// The figures of one play run, or the medians of several. Times are in milliseconds, missShare
// goes from 0 to 1, and an atRest of -1 means it was not measured.
struct PlayRun {
    bool ok = false;
    std::string error;
    double median = 0, p99 = 0, missShare = 0, worstAfterOpen = 0, atRest = -1;
    int framesDrawn = 0;
};

// What Plan learns once and the play runs share. The deal is kept beside the taps because the taps
// are valid for that deal alone; MeasurePlay compares it with what its own run printed.
struct PlayPlan {
    bool ok = false;
    std::string error;
    std::string levelPath;
    std::map<int, std::string> deal;
    std::vector<int> taps;
    // Whether the taps are the start of a line that wins.
    bool winning = false;
};

std::vector<std::string> GameArgs(const std::string& binary, const Config& config,
                                  const std::string& dataDir, const std::string& stats) {
    // Starts the game straight on the level, which suits memory and idle CPU. The play run uses
    // PlayArgs instead, since it has to go through the home screen to time the opening of the
    // level.
    return {binary,
            "--size",
            kSize,
            "--data-dir",
            dataDir,
            "--seed",
            "1",
            "--mode",
            "adventure",
            "--level",
            std::to_string(config.level),
            "--frame-stats",
            stats};
}

// The start of the probe and play scripts: the home screen settles, Play opens the level, the
// game screen settles, then every card's picture is printed, so the play run can be checked
// against the probe.
std::string OpenAndPrint(size_t cards) {
    // MeasurePlay works out the frame of its first tap from these same steps, so a change here
    // needs the same change there. The waits are written with two decimals, so settle times with
    // more would no longer match that count.
    std::string script = "wait " + Fixed(kHomeSettle, 2) + "\ntap " + kPlayButton + "\nwait " +
                         Fixed(kPlaySettle, 2) + "\n";
    for (size_t id = 0; id < cards; ++id)
        script += std::string("print ") + kBoard + "/Card" + std::to_string(id) + "/Face/Icon\n";
    return script;
}

// A player past the tutorial whose next adventure level is `config.level`, so Play opens it.
bool PlayerAtLevel(const Config& config, const std::string& binary, const std::string& dataDir,
                   std::string* error) {
    // Stores the two preferences with one run of the game each, and stops at the first that fails.
    // It must be given the data directory of the run that follows, before that run starts.
    for (const auto& [key, value] :
         {std::pair<const char*, std::string>{"gm", "1"}, {"lvl", std::to_string(config.level)}}) {
        Child child;
        if (!child.Start({binary, "prefs", "set", key, "int", value, "--data-dir", dataDir},
                         LogPath(config), LogPath(config), error))
            return false;
        if (child.Wait(30).code != 0) {
            *error = std::string("cannot store the preference ") + key;
            return false;
        }
    }
    return true;
}

// No level is passed: it comes from the preferences that PlayerAtLevel stored. Seed and size are
// the same for the probe and the play runs, as the deal must be.
std::vector<std::string> PlayArgs(const std::string& binary, const std::string& dataDir,
                                  const std::string& stats, const std::string& script) {
    return {binary, "--size",        kSize, "--data-dir", dataDir, "--seed",
            "1",    "--frame-stats", stats, "--script",   script};
}

// Reads the deal of the level from a run of the same game, seed and window as the play run, and
// plans the taps.
PlayPlan Plan(const Config& config, const std::string& binary) {
    // The level file gives the number of cards, a probe run prints their pictures, the pictures
    // become kind numbers, and PlanTaps turns these into taps. An early return leaves ok false
    // with the reason in error.
    PlayPlan plan;
    char name[16];
    // Level 99 becomes 099.json. The buffer just holds the longest case: ten digits, ".json" and
    // the closing zero.
    std::snprintf(name, sizeof name, "%03d.json", config.level);
    plan.levelPath = config.root + "/assets/levels/adventure/" + name;
    game::LevelLoadResult loaded = game::LoadLevelFile(plan.levelPath);
    if (!loaded.level) {
        plan.error = "cannot read " + plan.levelPath;
        return plan;
    }
    const size_t cards = loaded.level->Nodes.size();
    const std::string script = config.work + "/probe.txt";
    // The temporary stream closes at the end of this statement, so the script is fully on disk
    // before the game is started.
    std::ofstream(script) << OpenAndPrint(cards) << "quit\n";
    const std::string out = config.work + "/probe.out";
    // Keeps the cards printed by an earlier probe from being read as this one's.
    fs::remove(out);
    const std::string data = FreshDir(config, "probe");
    if (!PlayerAtLevel(config, binary, data, &plan.error))
        return plan;
    const std::vector<std::string> argv =
        PlayArgs(binary, data, config.work + "/probe.stats", script);
    Child child;
    if (!child.Start(argv, out, LogPath(config), &plan.error))
        return plan;
    const bench::Ended end = child.Wait(120);
    plan.deal = ReadDeal(Slurp(out));
    // Every card must have printed its picture. With even one missing, the search would plan for a
    // different board.
    if (end.code != 0 || plan.deal.size() != cards) {
        plan.error = "the deal could not be read (" + std::to_string(plan.deal.size()) + " of " +
                     std::to_string(cards) + " cards at " + kBoard + ", exit code " +
                     std::to_string(end.code) + ")";
        return plan;
    }
    std::map<std::string, int> kindOf;
    std::vector<int> kinds(cards);
    for (const auto& [id, picture] : plan.deal) {
        // The right number of cards does not prove that their ids are right, and the id is used as
        // an index just below.
        if (id < 0 || size_t(id) >= cards) {
            plan.error = "card " + std::to_string(id) + " is not in the level file";
            return plan;
        }
        // Numbers the pictures in the order they turn up: pictures A, B, A give kinds 0, 1, 0. For
        // a picture seen before, try_emplace leaves the map alone and returns the number it
        // already has.
        kinds[size_t(id)] = kindOf.try_emplace(picture, int(kindOf.size())).first->second;
    }
    const rules::Pile board = levels::PileOf(*loaded.level);
    plan.taps = PlanTaps(board, kinds, config.taps, &plan.winning);
    // The limit from --taps cannot cause this, as it is at least 10; it happens when the line
    // itself is short, such as a fallback that fills the tray early.
    if (plan.taps.size() < 10) {
        plan.error = "the deal gives too few taps (" + std::to_string(plan.taps.size()) + ")";
        return plan;
    }
    plan.ok = true;
    Log("play plan: level %s, %zu cards, %zu kinds, %zu taps", plan.levelPath.c_str(), cards,
        kindOf.size(), plan.taps.size());
    return plan;
}

// Plays the planned taps in one process and then cuts its list of frames by index: from the
// opening of the game screen to the first tap, and from there to just after the last tap. This
// works because the script fixes how many frames each step takes.
PlayRun MeasurePlay(const Config& config, const std::string& binary, const PlayPlan& plan,
                    int index) {
    PlayRun r;
    // Frame 0 is the first frame; a wait adds one frame per 1/60 s, a tap two frames (press,
    // release).
    const size_t firstTap =
        1 + size_t(std::lround(kHomeSettle / kStep)) + 2 + size_t(std::lround(kPlaySettle / kStep));
    // With the values above, firstTap is 1 + 60 + 2 + 90 = 153, and a wait of 0.2 s is 12 frames,
    // so a tap and its wait take 14.
    const int tapWaitFrames = int(std::lround(config.tapWait / kStep));
    const int perTap = 2 + tapWaitFrames;
    // The same opening as the probe's script, so both runs reach the first tap in the same way and
    // print the same cards.
    std::string script = OpenAndPrint(plan.deal.size());
    for (int id : plan.taps) {
        script += std::string("tap ") + kBoard + "/Card" + std::to_string(id) + "\n";
        script += "wait " + Fixed(config.tapWait, 3) + "\n";
    }
    // The last second records 60 more frames, enough for the 24 that the measured stretch takes
    // after the last tap's wait.
    script += "wait 1\nquit\n";
    const std::string scriptPath = config.work + "/play.txt";
    std::ofstream(scriptPath) << script;
    // The index keeps the files of the runs apart. The run of the play build passes the number of
    // release runs, one above their highest index.
    const std::string stats = config.work + "/play" + std::to_string(index) + ".stats";
    const std::string out = config.work + "/play" + std::to_string(index) + ".out";
    fs::remove(stats);
    fs::remove(out);
    const std::string data = FreshDir(config, "play");
    if (!PlayerAtLevel(config, binary, data, &r.error))
        return r;
    Child child;
    if (!child.Start(PlayArgs(binary, data, stats, scriptPath), out, LogPath(config), &r.error))
        return r;
    // The script's length in real time: 60 taps 0.2 s apart give 1 + 1.5 + 3 + 12 = 17.5 s. The
    // run may take four times that plus 60 s, here 130 s, before it is given up.
    const double expected =
        kHomeSettle + kPlaySettle + 3 + double(plan.taps.size()) * config.tapWait;
    const bench::Ended end = child.Wait(expected * 4 + 60);
    RunStats s;
    if (end.code != 0 || !bench::ReadStats(stats, &s, &r.error)) {
        r.error = "the play run ended with code " + std::to_string(end.code) + " " + r.error +
                  " (see " + LogPath(config) + ")";
        return r;
    }
    // The taps name cards by id and were chosen for the probe's pictures. On another deal they
    // would match differently, and the run would measure some other game.
    if (ReadDeal(Slurp(out)) != plan.deal) {
        r.error = "the play run was dealt other cards than the probe run";
        return r;
    }
    // The frame that built the game screen and drew it first.
    size_t opened = 0;
    for (const RunStats::Scene& scene : s.scenes) {
        if (scene.name == "Game")
            opened = scene.frame;
    }
    // The screen must be open before the first tap on a card, or the stretches below would mix
    // home frames with play frames.
    if (opened == 0 || opened >= firstTap) {
        r.error = "the game screen did not open when Play was tapped";
        return r;
    }
    const size_t first = firstTap;
    // With 60 taps the stretch ends at 153 + 60 × 14 + 24 = 1017, where the 24 frames are 0.4 s
    // after the last wait. The minimum keeps the index within the recorded frames.
    const size_t last = std::min(s.frames.size(), first + plan.taps.size() * size_t(perTap) +
                                                      size_t(std::lround(0.4 / kStep)));
    if (s.frames.size() < last || last <= first) {
        r.error = "the play run has " + std::to_string(s.frames.size()) + " frames, too few";
        return r;
    }
    std::vector<double> drawn, open, rest;
    // Frames that were not presented are left out: they do little work, and many of them would
    // pull the median down.
    for (size_t i = first; i < last; ++i) {
        if (s.frames[i].presented)
            drawn.push_back(s.frames[i].workMs);
    }
    // Starts at the frame that opened the screen and takes presented and skipped frames alike,
    // since the slow part of opening may lie in either. Half a second is 30 frames, so with a
    // first tap at 153 the rest samples come from frames 123 to 152.
    for (size_t i = opened; i < first; ++i) {
        open.push_back(s.frames[i].workMs);
        // The last half second before the first tap, where nothing should be drawn.
        if (i + size_t(std::lround(0.5 / kStep)) >= first && !s.frames[i].presented)
            rest.push_back(s.frames[i].workMs);
    }
    // From here on the samples are reduced to single figures. An empty list would make the share
    // of missed frames 0/0 and leave max_element without a value, so both have a guard.
    r.framesDrawn = int(drawn.size());
    r.median = Median(drawn);
    r.p99 = Quantile(drawn, 0.99);
    r.missShare = drawn.empty()
                      ? 0
                      : double(std::count_if(drawn.begin(), drawn.end(),
                                             [](double ms) { return ms > kFrameBudgetMs; })) /
                            double(drawn.size());
    r.worstAfterOpen = open.empty() ? 0 : *std::max_element(open.begin(), open.end());
    // Fewer than 10 undrawn frames are too thin a sample, so the figure is marked as missing
    // instead.
    r.atRest = rest.size() >= 10 ? Median(rest) : -1;
    Log("play run %d: %d of %zu frames drawn while playing, median %.2f ms, p99 %.2f ms, "
        "%.0f%% over 16.7 ms, worst after opening %.1f ms, at rest %.3f ms (%zu frames), "
        "renderer %s",
        index, r.framesDrawn, last - first, r.median, r.p99, 100 * r.missShare, r.worstAfterOpen,
        r.atRest, rest.size(), s.renderer.c_str());
    // Without a drawn frame the median and p99 rest on no sample, so the run counts as failed.
    r.ok = r.framesDrawn > 0;
    if (!r.ok)
        r.error = "no frame was drawn while playing";
    return r;
}

// Medians over the play runs that worked; the first error when none did.
PlayRun MedianOfPlays(const std::vector<PlayRun>& plays) {
    // Takes the median of the runs' own figures, so p99 here is the middle one of several p99
    // values and not the p99 of all frames together. framesDrawn is a sum.
    PlayRun pl;
    std::vector<double> med, p99, miss, open, rest;
    for (const PlayRun& r : plays) {
        if (!r.ok) {
            if (pl.error.empty())
                pl.error = r.error;
            continue;
        }
        med.push_back(r.median);
        p99.push_back(r.p99);
        miss.push_back(r.missShare);
        open.push_back(r.worstAfterOpen);
        // A run can be good and still lack this figure; its -1 must not enter the median.
        if (r.atRest >= 0)
            rest.push_back(r.atRest);
        pl.framesDrawn += r.framesDrawn;
    }
    pl.ok = !med.empty();
    pl.median = Median(med);
    pl.p99 = Median(p99);
    pl.missShare = Median(miss);
    pl.worstAfterOpen = Median(open);
    pl.atRest = rest.empty() ? -1 : Median(rest);
    return pl;
}

// ---- in-process benchmark programs --------------------------------------------------------------

// Median real time in ms (and counters) of each benchmark "NAME/ARG" a program ran.
struct Micro {
    // The programs write into one map, so two benchmarks with the same name and argument would
    // overwrite each other. main looks figures up by this key.
    std::map<std::string, double> ms;
    std::map<std::string, std::map<std::string, double>> counters;
    // Collects the messages of the programs that failed, each ended by "; ". The others still
    // deliver their figures.
    std::string error;
};

// Runs one benchmark program and adds its figures to micro. A failure adds a message and leaves
// the figures already there as they were.
void RunProgram(const Config& config, const std::string& name, Micro* micro) {
    const std::string program = config.release + "/bench/" + name;
    const std::string json = config.work + "/" + name + ".json";
    // Ensures that the figures read below were written by this run.
    fs::remove(json);
    Child child;
    std::string error;
    if (!child.Start({program, "--benchmark_out=" + json, "--benchmark_out_format=json"},
                     LogPath(config), LogPath(config), &error)) {
        micro->error += error + "; ";
        return;
    }
    const bench::Ended end = child.Wait(300);
    if (end.code != 0) {
        micro->error += name + " ended with code " + std::to_string(end.code) + "; ";
        return;
    }
    // The spread of identical runs is 0/0, which the library writes as a bare NaN.
    std::string text = Slurp(json);
    // These are not valid JSON, so the parser would refuse the whole file for one of them. The ":
    // " limits the match to what follows a key, and null is later skipped as it is not a number.
    for (const char* nan : {"-NaN", "NaN", "-nan", "nan", "-inf", "inf"}) {
        const std::string from = std::string(": ") + nan;
        // The position need not move on, because ": null" contains none of the texts searched for.
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
            text.replace(at, from.size(), ": null");
    }
    nlohmann::json doc;
    try {
        // A missing output file ends up here as well: its text is empty, which does not parse.
        doc = nlohmann::json::parse(text);
    } catch (const std::exception& e) {
        micro->error += name + ": " + e.what() + "; ";
        return;
    }
    // Factors that turn the library's time units into milliseconds.
    const std::map<std::string, double> unit = {
        {"ns", 1e-6}, {"us", 1e-3}, {"ms", 1.0}, {"s", 1e3}};
    for (const auto& b : doc.value("benchmarks", nlohmann::json::array())) {
        // Takes the median of a repeated benchmark, or the plain result of one that ran once.
        // Means, deviations and other aggregates are dropped here.
        if (b.value("aggregate_name", "") != "median" && b.value("run_type", "") != "iteration")
            continue;
        // The single results of a repeated benchmark share a key with its median and would
        // overwrite it.
        if (b.value("run_type", "") == "iteration" && b.contains("repetitions") &&
            b.value("repetitions", 1) > 1)
            continue;
        // "BM_Name/1200/min_time:0.200/repeats:5/real_time" -> "BM_Name/1200"
        std::string key = b.value("run_name", b.value("name", ""));
        // Parts with a colon are settings and are dropped:
        // "BM_SolvePerDeal/150/iterations:16/repeats:3" becomes "BM_SolvePerDeal/150", the key
        // that the table asks for. The settings can then change without breaking the lookup.
        std::vector<std::string> parts;
        std::stringstream split(key);
        for (std::string part; std::getline(split, part, '/');) {
            if (part.find(':') == std::string::npos && part != "real_time" && part != "manual_time")
                parts.push_back(part);
        }
        key.clear();
        for (const std::string& p : parts)
            key += (key.empty() ? "" : "/") + p;
        const auto u = unit.find(b.value("time_unit", "ns"));
        // A unit that is not in the table is treated as nanoseconds.
        micro->ms[key] = b.value("real_time", 0.0) * (u == unit.end() ? 1e-6 : u->second);
        // The library writes a benchmark's own counters beside its standard fields, so what is
        // numeric and not a known standard field is taken as a counter, such as "drawn".
        for (const auto& [field, value] : b.items()) {
            if (value.is_number() && field != "real_time" && field != "cpu_time" &&
                field != "iterations" && field != "repetitions" && field != "repetition_index" &&
                field != "threads" && field != "family_index" &&
                field != "per_family_instance_index")
                micro->counters[key][field] = value.get<double>();
        }
    }
    Log("%s: %zu figures", name.c_str(), micro->ms.size());
}

// ---- the table --------------------------------------------------------------------------------

struct Row {
    std::string figure, value, floor, ratio, goal, met;
};

std::string Met(bool ok) {
    return ok ? "yes" : "no";
}


// Goes over the cells twice: first to find the width of each column, then to print them padded to
// it. The result is a Markdown table that also lines up in a terminal.
void Print(const std::vector<Row>& rows, std::FILE* out) {
    const Row head{"figure", "Tile Tray", "floor", "× floor", "goal", "met"};
    // Display width: "×", "≤" and "µ" are one column but two or three bytes.
    auto width = [](const std::string& s) {
        // Counts the bytes that do not continue a UTF-8 character, that is, those not of the form
        // 10xxxxxx. "µs" has three bytes and counts as 2.
        size_t n = 0;
        for (unsigned char c : s)
            n += (c & 0xc0) != 0x80;
        return n;
    };
    std::vector<size_t> w(6, 0);
    // Hands out pointers into the row, so the row must outlive them; it gives the columns one
    // order for measuring and printing.
    auto fields = [](const Row& r) {
        return std::vector<const std::string*>{&r.figure, &r.value, &r.floor,
                                               &r.ratio,  &r.goal,  &r.met};
    };
    for (const Row& r : rows) {
        const auto f = fields(r);
        for (size_t i = 0; i < 6; ++i)
            w[i] = std::max(w[i], width(*f[i]));
    }
    for (size_t i = 0; i < 6; ++i)
        w[i] = std::max(w[i], width(*fields(head)[i]));
    auto line = [&](const Row& r) {
        const auto f = fields(r);
        // The padding is added by hand, since a printf field width counts bytes and would leave
        // cells with "×" or "≤" too short.
        std::string text = "|";
        for (size_t i = 0; i < 6; ++i)
            text += " " + *f[i] + std::string(w[i] - width(*f[i]), ' ') + " |";
        std::fprintf(out, "%s\n", text.c_str());
    };
    line(head);
    std::string rule = "|";
    for (size_t i = 0; i < 6; ++i)
        rule += " " + std::string(w[i], '-') + " |";
    std::fprintf(out, "%s\n", rule.c_str());
    for (const Row& r : rows)
        line(r);
}

// Reads the arguments in pairs, apart from --all, which stands alone. Returns false after printing
// the reason, and main then ends with code 2.
bool ParseArgs(int argc, char** argv, Config* c) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Reads the next argument into the field by the field's own type and moves i past it. A
        // missing or unreadable value gives false, and so does one outside the range tested after
        // the call.
        auto value = [&](auto& field) {
            if (i + 1 >= argc)
                return false;
            std::istringstream in(argv[++i]);
            return bool(in >> field);
        };
        bool ok = true;
        if (a == "--root")
            ok = value(c->root);
        else if (a == "--release")
            ok = value(c->release);
        else if (a == "--play")
            ok = value(c->play);
        else if (a == "--play-name")
            ok = value(c->playName);
        else if (a == "--work")
            ok = value(c->work);
        else if (a == "--rounds")
            ok = value(c->rounds) && c->rounds > 0;
        else if (a == "--settle")
            ok = value(c->settle) && c->settle >= 0;
        else if (a == "--idle")
            ok = value(c->idle) && c->idle > 0;
        else if (a == "--play-runs")
            ok = value(c->playRuns) && c->playRuns > 0;
        else if (a == "--taps")
            ok = value(c->taps) && c->taps >= 10;
        else if (a == "--level")
            ok = value(c->level) && c->level >= 0;
        else if (a == "--all")
            c->all = true;
        else
            ok = false;
        if (!ok) {
            // Names the option rather than its value, as the name was copied before i moved on.
            std::fprintf(stderr, "bench_table: cannot read the argument %s\n", a.c_str());
            return false;
        }
    }
    if (c->release.empty() || c->work.empty()) {
        std::fprintf(stderr,
                     "usage: bench_table --release BUILD --work DIR [--root DIR] [--play BUILD "
                     "--play-name NAME] [--rounds N] [--settle S] [--idle S] [--play-runs N] "
                     "[--taps N] [--level N] [--all]\n");
        return false;
    }
    return true;
}

}  // namespace

// Measures first and builds the table last: in-process programs, then rounds of whole processes,
// then the play runs. A part that fails leaves its error in its result, so the bench goes on and
// the table shows n/a with a note.
int main(int argc, char** argv) {
    Config config;
    if (!ParseArgs(argc, argv, &config))
        return 2;
    // The floor and the game open real windows, so without a display every such run would fail one
    // by one.
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "bench_table: no DISPLAY; run it under xvfb-run (./dev bench does)\n");
        return 2;
    }
    const int64_t begun = bench::MonotonicNs();
    gBegun = begun;
    fs::create_directories(config.work);
    // Needs the directory made just above, and replaces the log of an earlier bench.
    gLog = std::fopen((config.work + "/bench.log").c_str(), "w");
    fs::remove(LogPath(config));
    const std::string floor = config.release + "/bench/floor";
    const std::string release = config.release + "/tiletray";
    // False when no play build was named or its game is not there. The bench still runs then, and
    // the play build's rows read n/a.
    const bool hasPlay = !config.play.empty() && fs::exists(config.play + "/tiletray");
    const std::string play = config.play + "/tiletray";

    // In-process figures first: they need no window and no quiet machine around them.
    Micro micro;
    for (const char* program : {"game_frame_bench", "gameplay_bench", "solver_bench"}) {
        Progress(std::string("running ") + program);
        RunProgram(config, program, &micro);
    }
    if (config.all) {
        for (const char* program :
             {"engine_frame_bench", "level_load_bench", "map_bench", "popup_bench",
              "preferences_bench", "render_bench", "ui_gallery_bench"}) {
            Progress(std::string("running ") + program + " (log only)");
            // A separate result for each program keeps its figures and errors out of the table.
            Micro ignored;
            RunProgram(config, program, &ignored);
        }
    }

    // Whole processes, interleaved so that a slow moment of the machine touches every one alike.
    std::vector<AtRest> floorRest, releaseHome, releaseGame, playHome, playGame;
    std::vector<FloorRedraw> redraws;
    // Used by all the runs at rest, one after the other; MeasureAtRest deletes it before each
    // start.
    const std::string stats = config.work + "/run.stats";
    for (int round = 0; round < config.rounds; ++round) {
        Progress("round " + std::to_string(round + 1) + " of " + std::to_string(config.rounds) +
                 ": floor, release" + (hasPlay ? ", " + config.playName : ""));
        floorRest.push_back(MeasureAtRest(config, "floor", {floor, "--stats", stats}, stats));
        redraws.push_back(MeasureFloorRedraw(config, floor));
        // No level is passed, so the game stays on its home screen. The fresh directory keeps one
        // run's saved state from speeding up or changing the next.
        auto home = [&](const std::string& binary, const std::string& what) {
            return MeasureAtRest(config, what + " home",
                                 {binary, "--size", kSize, "--seed", "1", "--data-dir",
                                  FreshDir(config, what + "-home"), "--frame-stats", stats},
                                 stats);
        };
        auto game = [&](const std::string& binary, const std::string& what) {
            return MeasureAtRest(config, what + " game",
                                 GameArgs(binary, config, FreshDir(config, what + "-game"), stats),
                                 stats);
        };
        releaseHome.push_back(home(release, "release"));
        releaseGame.push_back(game(release, "release"));
        if (hasPlay) {
            playHome.push_back(home(play, config.playName));
            playGame.push_back(game(play, config.playName));
        }
    }

    // Play frames, in the release build.
    std::vector<PlayRun> plays;
    Progress("reading the deal of adventure level " + std::to_string(config.level + 1));
    // Planned once, so the play runs repeat the same taps and their medians compare like with
    // like.
    const PlayPlan plan = Plan(config, release);
    if (plan.ok) {
        for (int i = 0; i < config.playRuns; ++i) {
            Progress("play run " + std::to_string(i + 1) + " of " +
                     std::to_string(config.playRuns) + ": " + std::to_string(plan.taps.size()) +
                     " taps");
            plays.push_back(MeasurePlay(config, release, plan, i));
        }
    }
    // One run of the build `./dev play` runs, for its frames as a developer sees them.
    std::vector<PlayRun> playBuildPlays;
    // Uses the plan made with the release build. If this build dealt other cards, MeasurePlay
    // would report that instead of figures.
    if (plan.ok && hasPlay) {
        Progress("play run of the " + config.playName + " build");
        playBuildPlays.push_back(MeasurePlay(config, play, plan, config.playRuns));
    }

    // ---- the figures ----
    const AtRestMedian fl = MedianOf(floorRest), rh = MedianOf(releaseHome),
                       rg = MedianOf(releaseGame), ph = MedianOf(playHome), pg = MedianOf(playGame);
    // The rounds' redraw figures reduced in the way MedianOf does it: failed rounds are skipped,
    // the first error is kept, and one good round is enough.
    FloorRedraw fr;
    {
        std::vector<double> med, p99, blit, present, part;
        for (const FloorRedraw& r : redraws) {
            if (!r.ok) {
                if (fr.error.empty())
                    fr.error = r.error;
                continue;
            }
            med.push_back(r.redrawMedian);
            p99.push_back(r.redrawP99);
            blit.push_back(r.blitMedian);
            present.push_back(r.presentMedian);
            part.push_back(r.partMedian);
        }
        fr.ok = !med.empty();
        fr.redrawMedian = Median(med);
        fr.redrawP99 = Median(p99);
        fr.blitMedian = Median(blit);
        fr.presentMedian = Median(present);
        fr.partMedian = Median(part);
    }
    PlayRun pl = MedianOfPlays(plays);
    const PlayRun pp = MedianOfPlays(playBuildPlays);
    // Without a plan there were no play runs and so no error from them; the plan's own reason goes
    // into the note instead.
    if (!plan.ok)
        pl.error = plan.error;

    std::vector<Row> rows;
    const std::string na = "n/a";
    // Why a figure is missing, as numbered notes under the table.
    std::vector<std::string> notes;
    // Each call adds a note and returns the cell that refers to it, so it must be called only for
    // a cell that is printed, or the numbers would point at notes nobody asked for.
    auto why = [&notes](const std::string& error) {
        notes.push_back(error.empty() ? "not measured" : error);
        return "n/a (" + std::to_string(notes.size()) + ")";
    };
    const std::string playLabel = hasPlay ? config.playName + " build" : "play build";
    // Compares the game with the floor: 360 ms against 200 ms gives "1.8 ×" and "yes". If the
    // floor failed the game's time is still shown, but without a ratio and with n/a as the
    // verdict.
    auto firstRow = [&](const std::string& label, const AtRestMedian& m) {
        if (!m.ok)
            return Row{label,
                       na,
                       fl.ok ? Ms(fl.firstFrameMs) : na,
                       "",
                       "≤ 2 × floor",
                       m.error.empty() ? na : why(m.error)};
        return Row{label,
                   Ms(m.firstFrameMs),
                   fl.ok ? Ms(fl.firstFrameMs) : na,
                   fl.ok ? Times(m.firstFrameMs / fl.firstFrameMs) : "",
                   "≤ 2 × floor",
                   fl.ok ? Met(m.firstFrameMs <= 2 * fl.firstFrameMs) : na};
    };
    rows.push_back(firstRow("first frame, release", rh));
    rows.push_back(firstRow("first frame, " + playLabel + " (what ./dev play runs)",
                            hasPlay ? ph : AtRestMedian{}));
    auto mb = [](double v) { return Fixed(v, 0) + " MB"; };
    // The goal is a fixed 50 MB, so the verdict does not depend on the floor, which is shown for
    // comparison.
    rows.push_back(
        rg.ok ? Row{"peak memory, game screen, release", mb(rg.peakMb), fl.ok ? mb(fl.peakMb) : na,
                    fl.ok ? Times(rg.peakMb / fl.peakMb) : "", "≤ 50 MB", Met(rg.peakMb <= 50)}
              : Row{"peak memory, game screen, release", na, "", "", "≤ 50 MB", why(rg.error)});
    // The limit of 0.005 is where two decimals stop showing 0.00, so the figure and the verdict
    // agree. A build that does not exist gives a plain n/a, while one that failed gets a note.
    auto idleRow = [&](const std::string& label, const AtRestMedian& m, bool exists) {
        if (!exists || !m.ok)
            return Row{label, na, "", "", "0.00 s", exists ? why(m.error) : na};
        return Row{label,
                   Fixed(m.idleCpuPer10s, 2) + " s",
                   fl.ok ? Fixed(fl.idleCpuPer10s, 2) + " s" : na,
                   "",
                   "0.00 s",
                   Met(m.idleCpuPer10s < 0.005)};
    };
    rows.push_back(idleRow("idle CPU per 10 s, home, release", rh, true));
    rows.push_back(idleRow("idle CPU per 10 s, home, " + playLabel, ph, hasPlay));
    rows.push_back(idleRow("idle CPU per 10 s, game screen, release", rg, true));
    rows.push_back(idleRow("idle CPU per 10 s, game screen, " + playLabel, pg, hasPlay));
    const std::string redraw = fr.ok ? Ms(fr.redrawMedian) + " full redraw" : na;
    // Both are needed because the goals are relative to the floor. With a floor redraw of 10 ms,
    // the median may take 5 ms and the p99 10 ms; the p99 too is held against the floor's median.
    if (pl.ok && fr.ok) {
        rows.push_back({"play frame median, cards flying", Ms(pl.median), redraw,
                        Times(pl.median / fr.redrawMedian), "≤ 0.5 × floor",
                        Met(pl.median <= 0.5 * fr.redrawMedian)});
        rows.push_back({"play frame p99, cards flying", Ms(pl.p99), redraw,
                        Times(pl.p99 / fr.redrawMedian), "≤ 1 × floor",
                        Met(pl.p99 <= fr.redrawMedian)});
        rows.push_back(
            {"play frames over 16.7 ms", Fixed(100 * pl.missShare, 0) + " %", "", "", "", ""});
        rows.push_back({"worst frame as the game screen opens", Ms(pl.worstAfterOpen),
                        Ms(fr.blitMedian) + " full blit", Times(pl.worstAfterOpen / fr.blitMedian),
                        "≤ 3 × blit", Met(pl.worstAfterOpen <= 3 * fr.blitMedian)});
        rows.push_back({"present alone: whole window / one tile's area", "",
                        Ms(fr.presentMedian) + " / " + Ms(fr.partMedian), "", "", ""});
        rows.push_back({"frame at rest, game screen (not drawn)",
                        pl.atRest >= 0 ? Ms(pl.atRest) : na, "", "", "", ""});
        if (hasPlay) {
            const std::string label = ", " + playLabel + " (1 run)";
            if (pp.ok) {
                rows.push_back({"play frame median / p99" + label,
                                Ms(pp.median) + " / " + Ms(pp.p99), redraw, "", "", ""});
                rows.push_back({"worst frame as the game screen opens" + label,
                                Ms(pp.worstAfterOpen), Ms(fr.blitMedian) + " full blit",
                                Times(pp.worstAfterOpen / fr.blitMedian), "≤ 3 × blit",
                                Met(pp.worstAfterOpen <= 3 * fr.blitMedian)});
            } else {
                rows.push_back({"play frames" + label, na, "", "", "", why(pp.error)});
            }
        }
    } else {
        // Called once, so the three rows share one note instead of repeating it. The play error
        // goes first when both parts failed.
        const std::string note = why(pl.ok ? fr.error : pl.error);
        for (const char* label : {"play frame median, cards flying", "play frame p99, cards flying",
                                  "worst frame as the game screen opens"})
            rows.push_back({label, na, redraw, "", "", note});
    }
    // A missing key, from a program that failed or a renamed benchmark, gives no value rather than
    // a zero that would pass a goal.
    auto microValue = [&](const std::string& key) -> std::optional<double> {
        const auto it = micro.ms.find(key);
        if (it == micro.ms.end())
            return std::nullopt;
        return it->second;
    };
    // Joins the four sizes into one cell and writes n/a for a size without a figure, so the order
    // still tells which is which.
    auto series = [&](const std::string& name, double scale, const std::string& unit, int digits) {
        std::string text;
        for (int cards : {150, 300, 600, 1200}) {
            const auto v = microValue(name + "/" + std::to_string(cards));
            text += (text.empty() ? "" : " / ") + (v ? Fixed(*v * scale, digits) : na);
        }
        return text + " " + unit;
    };
    {
        const auto unchanged = microValue("BM_UnchangedGameFrame/1200");
        // Looking up a counter that was not reported creates it with the value 0. The goal asks
        // for two things: at most 1 ms, and no frame drawn.
        const double drawn = micro.counters["BM_UnchangedGameFrame/1200"]["drawn"];
        rows.push_back(
            {"unchanged frame, 1200 cards", unchanged ? Ms(*unchanged) : na, "", "", "≤ 1 ms",
             unchanged
                 ? Met(*unchanged <= 1.0 && drawn == 0) + (drawn > 0 ? " (some were drawn)" : "")
                 : why(micro.error)});
        rows.push_back({"unchanged frame, 150 / 300 / 600 / 1200 cards",
                        series("BM_UnchangedGameFrame", 1, "ms", 2), "", "", "", ""});
        const auto small = microValue("BM_OpenLevel/150"), large = microValue("BM_OpenLevel/1200");
        // Time grows as cards^k: k = 1 is linear; a little above allows for caches.
        const bool both = small && large && *small > 0 && *large > 0;
        // The exponent from the smallest and largest size, whose ratio is 8. From 1 ms to 8 ms
        // gives k = 1; to 9 ms gives about 1.06, which still meets the goal; to 10 ms gives about
        // 1.11, which does not. Times of zero are excluded above, as they have no logarithm or
        // would divide by zero.
        const double k = both ? std::log(*large / *small) / std::log(1200.0 / 150.0) : 0;
        rows.push_back({"level load, 150 / 300 / 600 / 1200 cards",
                        series("BM_OpenLevel", 1, "ms", 2), "",
                        both ? "grows as n^" + Fixed(k, 2) : "", "linear: n^k, k ≤ 1.1",
                        both ? Met(k <= 1.1) : na});
        const auto tap = microValue("BM_TapOn300Board");
        rows.push_back(
            {"tap handling, 300 cards", tap ? Fixed(*tap * 1000, 2) + " µs" : na, "", "", "", ""});
        rows.push_back({"solver per deal, 150 / 300 / 600 / 1200 cards",
                        series("BM_SolvePerDeal", 1, "ms", 2), "", "", "", ""});
    }

    const double total = double(bench::MonotonicNs() - begun) / 1e9;
    // Joins the names seen in the runs at rest. The test is for a substring, so a name contained
    // in one already listed is not added.
    std::string renderers;
    for (const AtRestMedian* m : {&fl, &rh, &rg, &ph, &pg})
        for (const std::string& r : m->renderers)
            if (renderers.find(r) == std::string::npos)
                renderers += (renderers.empty() ? "" : ", ") + r;
    // The log ends with the same table and notes as the screen, so it can be read alone.
    for (std::FILE* out : {stdout, gLog}) {
        if (!out)
            continue;
        std::fprintf(out, "\n");
        Print(rows, out);
        // Printed from 1 in the order they were added, which matches the numbers that why put into
        // the cells.
        for (size_t i = 0; i < notes.size(); ++i)
            std::fprintf(out, "\n(%zu) %s", i + 1, notes[i].c_str());
        if (!notes.empty())
            std::fprintf(out, "\n");
        std::fprintf(out, "\nMachine: %s; Xvfb, window %s, SDL renderer: %s.\n", bench::Machine().c_str(),
                     kSize, renderers.empty() ? "?" : renderers.c_str());
        // Spells out how the figures were taken from the actual settings, so a run with other
        // rounds or times describes itself correctly.
        std::fprintf(out,
                     "Whole processes, medians of %d interleaved runs: first frame = process "
                     "start to the first frame on the screen (home); peak memory = the process's "
                     "own peak RSS (VmHWM) in "
                     "a run opening adventure level %d at start; idle CPU = CPU time of all "
                     "threads over %g s from %g s after the first frame, scaled to 10 s.\n",
                     config.rounds, config.level + 1, config.idle, config.settle);
        std::fprintf(out,
                     "Play: home, Play into adventure level %d, then %zu taps %.2f s apart (%s); "
                     "a frame is its work from reading input to presenting it; median of %d "
                     "runs. Floor (bench/floor): bare SDL2 redrawing a background and 200 tiles "
                     "(plate and picture) per event; full blit: one full-window copy.\n",
                     config.level + 1, plan.taps.size(), config.tapWait,
                     plan.winning ? "a winning line" : "the casual player until the tray fills",
                     config.playRuns);
        std::fprintf(out,
                     "In-process: unchanged frame from game_frame_bench, level load and tap from "
                     "gameplay_bench, solver from solver_bench. Measured in %.0f s; details in "
                     "%s/.\n",
                     total, config.work.c_str());
    }
    // In the table these errors show up at most in one note, so they are repeated here, on stderr.
    if (!micro.error.empty())
        std::fprintf(stderr, "bench_table: %s\n", micro.error.c_str());
    if (gLog)
        std::fclose(gLog);
    // Missed goals and missing figures do not change the exit code; they are for the reader of the
    // table. Code 2 means that the bench could not start.
    return 0;
}
