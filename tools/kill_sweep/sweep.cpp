/*
 * Plays a scenario in a forked child once without a kill, then again for each chosen commit with
 * the child killed just before or after it, and judges the store that is left on disk. The child
 * reports through a pipe in text lines tagged c, k, s or e, which the parent turns into a report.
 * The first run supplies the commit count, the keys and what was shown, and the later runs are
 * held against it. So the order is fixed: seed a baseline store, run without a kill, check the
 * result, then kill copies of the baseline.
 */
#include "kill_sweep/sweep.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "engine/core/logger.h"
#include "engine/core/runtime.h"
#include "harness/headless_game.h"
#include "platform/desktop/sqlite_preferences.h"

namespace tools {
namespace {

namespace fs = std::filesystem;

// The pipe's lines are split at spaces, so an empty list is sent as "-" to keep a word in its
// place. {"a", "b"} becomes "a,b"; a key may hold neither space nor comma.
std::string JoinKeys(const std::vector<std::string>& keys) {
    std::string text;
    for (size_t i = 0; i < keys.size(); ++i)
        text += (i ? "," : "") + keys[i];
    return text.empty() ? "-" : text;
}

std::vector<std::string> SplitKeys(const std::string& text) {
    std::vector<std::string> keys;
    if (text == "-")
        return keys;
    std::stringstream in(text);
    for (std::string key; std::getline(in, key, ',');)
        keys.push_back(key);
    return keys;
}

void WriteLine(int fd, const std::string& line) {
    const std::string text = line + "\n";
    size_t done = 0;
    // write() may take only part of the text, so the loop goes on from the first byte not yet
    // sent. An error drops the rest of the line.
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

// One run of the scenario in this (child) process, reporting on `fd`; never returns.
[[noreturn]] void RunChild(const Scenario& scenario, const std::string& dir, uint64_t seed,
                           int killAt, CommitCounter::Kill when, int fd) {
    engine::Logger::SetStderr(false);
    platform::SqlitePreferences sqlite(dir);
    CommitCounter counter(sqlite);
    // Each line goes out by write() at once, with no buffer in the process, so what was sent
    // before a SIGKILL still reaches the parent.
    counter.onCommit = [fd](int n, const std::vector<std::string>& keys) {
        WriteLine(fd, "c " + std::to_string(n) + " " + JoinKeys(keys));
    };
    // 0 means a run without a kill. Otherwise the "k" line names the keys of the chosen commit,
    // for the parent to compare with the first run.
    if (killAt > 0) {
        counter.KillAt(killAt, when, [fd, killAt](const std::vector<std::string>& keys) {
            WriteLine(fd, "k " + std::to_string(killAt) + " " + JoinKeys(keys));
        });
    }
    std::vector<Shown> shown;
    bool ok = false;
    {
        // The block ends the game before the end line is written, so a commit made while it is
        // torn down still counts in Landed(). A failed Boot skips the scenario.
        HeadlessGame game(seed, &counter);
        ok = game.Boot(1) && scenario.play(game, counter, shown);
    }
    for (const Shown& s : shown) {
        WriteLine(fd, "s " + std::to_string(int(s.what)) + " " + std::to_string(s.landed) + " " +
                          std::to_string(s.level) + " " + std::to_string(s.stars) + " " +
                          std::to_string(s.score));
    }
    WriteLine(fd, std::string("e ") + (ok ? "1" : "0") + " " + std::to_string(counter.Landed()));
    // _exit skips the exit handlers and the flush of stdio buffers copied at the fork, which would
    // otherwise print the parent's pending output a second time.
    _exit(0);
}

struct ChildReport {
    bool ended = false;  // reached its end line
    bool ok = false;
    bool killed = false;
    std::vector<std::vector<std::string>> commits;
    std::vector<std::string> killKeys;
    std::vector<Shown> shown;
    std::string status;
};

ChildReport RunForked(const Scenario& scenario, const std::string& dir, uint64_t seed, int killAt,
                      CommitCounter::Kill when) {
    ChildReport report;
    int fds[2];
    if (pipe(fds) != 0) {
        report.status = "no pipe";
        return report;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        RunChild(scenario, dir, seed, killAt, when, fds[1]);
    }
    // The parent must drop its own copy of the write end: read() reports the end of the pipe only
    // when no writer is left, and the loop below would wait for ever.
    close(fds[1]);
    std::string text;
    char buffer[4096];
    // The pipe is drained before waitpid, as a child that fills it blocks in write() and could not
    // exit until someone reads.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        report.status = "the run could not be started";
        return report;
    }
    report.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (WIFSIGNALED(status) && !report.killed)
        report.status = "the run died of signal " + std::to_string(WTERMSIG(status));
    else if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        report.status = "the run exited with status " + std::to_string(WEXITSTATUS(status));
    std::stringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::stringstream in(line);
        std::string tag;
        in >> tag;
        if (tag == "c") {
            int n = 0;
            std::string keys;
            in >> n >> keys;
            // The number n is only stepped over: lines arrive in commit order, so commit k is
            // found at commits[k - 1].
            report.commits.push_back(SplitKeys(keys));
        } else if (tag == "k") {
            int n = 0;
            std::string keys;
            in >> n >> keys;
            report.killKeys = SplitKeys(keys);
        } else if (tag == "s") {
            int what = 0;
            Shown s;
            in >> what >> s.landed >> s.level >> s.stars >> s.score;
            s.what = Shown::What(what);
            report.shown.push_back(s);
        } else if (tag == "e") {
            int ok = 0;
            in >> ok;
            report.ended = true;
            report.ok = ok == 1;
        }
    }
    return report;
}

void FreshCopy(const fs::path& from, const fs::path& to) {
    if (fs::equivalent(from, to))
        return;
    // The old folder goes first, since copying over it would leave files of the last run, such as
    // a journal SQLite keeps beside its database.
    fs::remove_all(to);
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive);
}

// What is wrong with a store that a kill left, before the game touches it.
std::vector<std::string> Inspect(const fs::path& dir, const StoreState& before,
                                 const std::vector<Shown>& shown, int commit, uint64_t seed,
                                 StoreState* after) {
    std::vector<std::string> problems;
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(std::string(platform::SqlitePreferences::kFileName) + ".damaged", 0) == 0)
            problems.push_back("the store was set aside as damaged: " + name);
    }
    {
        // The block closes this store before the folder is copied below.
        platform::SqlitePreferences store(dir.string());
        if (store.InMemory())
            problems.push_back("the store cannot be opened: it runs in memory");
        *after = StoreState::Read(store);
        for (std::string& p : CompareAfterKill(before, *after, shown, commit))
            problems.push_back(std::move(p));
    }
    // And the game starts on it and reaches its home screen; on a copy, as the start writes.
    const fs::path boot = dir.parent_path() / "boot";
    FreshCopy(dir, boot);
    {
        platform::SqlitePreferences store(boot.string());
        HeadlessGame game(seed, &store);
        if (!game.Boot(30) || !game.Runtime().Find("Home/Screen"))
            problems.push_back("the game does not reach its home screen on this store");
    }
    fs::remove_all(boot);
    return problems;
}

}  // namespace

ScenarioSweep SweepScenario(const Scenario& scenario, const std::string& workDir,
                            const SweepOptions& options, std::ostream& log) {
    ScenarioSweep sweep;
    sweep.name = scenario.name;
    const fs::path root = fs::path(workDir) / scenario.name;
    const fs::path baseline = root / "before";
    const fs::path run = root / "run";
    fs::remove_all(root);
    fs::create_directories(baseline);
    {
        // The store must be closed before the baseline is copied, hence the block.
        platform::SqlitePreferences store(baseline.string());
        scenario.seed(store);
        sweep.before = StoreState::Read(store);
    }

    // The run without a kill: how many commits, their keys, and what the screen showed.
    ChildReport dry;
    // The first seed that plays to the end is used for every kill as well. If none does, dry holds
    // the last try, and its status goes into the error.
    for (uint64_t seed : scenario.seeds) {
        FreshCopy(baseline, run);
        dry = RunForked(scenario, run.string(), seed, 0, CommitCounter::Kill::Before);
        if (dry.ended && dry.ok) {
            sweep.seed = seed;
            break;
        }
    }
    if (!dry.ended || !dry.ok) {
        sweep.error = "the scenario did not play to its end with any of its seeds" +
                      (dry.status.empty() ? std::string() : " (" + dry.status + ")");
        return sweep;
    }
    sweep.commits = dry.commits;
    sweep.shown = dry.shown;
    const int total = int(dry.commits.size());
    {
        platform::SqlitePreferences store(run.string());
        sweep.after = StoreState::Read(store);
    }
    // The checks must hold on the store of the whole run, or they say nothing about the kills.
    for (const std::string& p : CompareAfterKill(sweep.before, sweep.after, sweep.shown, total + 1))
        sweep.error +=
            (sweep.error.empty() ? "the run without a kill fails the checks: " : "; ") + p;
    if (!sweep.error.empty())
        return sweep;

    for (int k = 1; k <= total; ++k) {
        if (options.commit && k != options.commit)
            continue;
        for (CommitCounter::Kill when : {CommitCounter::Kill::Before, CommitCounter::Kill::After}) {
            if ((options.onlyBefore && when != CommitCounter::Kill::Before) ||
                (options.onlyAfter && when != CommitCounter::Kill::After))
                continue;
            // The last run changed its store, so each kill starts again from the baseline, with
            // the same seed to make commit k the same commit.
            FreshCopy(baseline, run);
            const ChildReport killed = RunForked(scenario, run.string(), sweep.seed, k, when);
            sweep.kills++;
            SweepFinding finding;
            finding.commit = k;
            finding.when = when;
            finding.keys = dry.commits[size_t(k - 1)];
            // A store is inspected only when the child died of SIGKILL and its keys match. If they
            // differ, commit k is another write here, and the first run's shown list cannot judge
            // it.
            if (!killed.killed) {
                finding.problems.push_back(
                    "the run was not killed at commit " + std::to_string(k) + ": " +
                    (killed.status.empty() ? "it ended first" : killed.status));
            } else if (killed.killKeys != finding.keys) {
                finding.problems.push_back(
                    "commit " + std::to_string(k) + " wrote " + JoinKeys(killed.killKeys) +
                    ", not " + JoinKeys(finding.keys) + ": the scenario does not repeat");
            } else {
                StoreState after;
                finding.problems = Inspect(run, sweep.before, sweep.shown, k, sweep.seed, &after);
                if (options.verbose) {
                    log << "  " << scenario.name << " commit " << k
                        << (when == CommitCounter::Kill::Before ? " before" : " after") << " ["
                        << JoinKeys(finding.keys) << "]: " << after.Describe() << "\n";
                }
            }
            if (finding.problems.empty())
                continue;
            // run is wiped for the next kill, so a store worth keeping is copied out now, to a
            // folder such as commit4-before.
            if (options.keep) {
                const fs::path kept =
                    root / ("commit" + std::to_string(k) +
                            (when == CommitCounter::Kill::Before ? "-before" : "-after"));
                FreshCopy(run, kept);
                finding.keptAt = kept.string();
            }
            sweep.findings.push_back(std::move(finding));
        }
    }
    fs::remove_all(run);
    return sweep;
}

}  // namespace tools
