/*
 * Kills a process that is writing preferences with SIGKILL and checks what the next open of the
 * store finds. Each round forks a child that writes to one temp directory, sleeps a random time,
 * kills and reaps the child, then opens the same directory in the parent. The first test has the
 * child report finished setters through a pipe and rechecks the reports of all earlier rounds as
 * well. The second needs no pipe, because the number of entries alone tells whether a group was
 * torn.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "platform/desktop/sqlite_preferences.h"
#include "platform/temp_dir.h"

namespace platform {
namespace {

// What the child reports after each setter has returned. Small enough to be written atomically.
struct Report {
    int round;
    int index;
    int kind;  // 0 int, 1 float, 2 string
};

// The round is part of the key, so no round overwrites another's entries: round 2, index 7 gives
// "r2_7".
std::string KeyOf(int round, int index) {
    return "r" + std::to_string(round) + "_" + std::to_string(index);
}

// Round 2, index 5 gives "v200005" followed by the bytes 00 ff 05.
std::string TextOf(int round, int index) {
    // A NUL and high bytes in every value, so a torn or re-encoded string shows.
    std::string s = "v" + std::to_string(round * 100000 + index);
    s.push_back('\0');
    s.push_back(char(0xff));
    s.push_back(char(index & 0xff));
    return s;
}

// Loops until killed and never returns, so the child cannot run on into the parent's half of the
// test.
[[noreturn]] void RunWriter(const std::string& dir, int round, int fd) {
    SqlitePreferences store(dir);
    for (int i = 0;; ++i) {
        const int kind = i % 3;
        const std::string key = KeyOf(round, i);
        if (kind == 0)
            store.SetInt(key, round * 100000 + i);
        if (kind == 1)
            store.SetFloat(key, float(i) + 0.25f);
        if (kind == 2)
            store.SetString(key, TextOf(round, i));
        // Written before the report goes out, so after a kill "last" can be ahead of the final
        // report but not behind it.
        store.SetInt("last", round * 100000 + i);
        const Report report{round, i, kind};
        // The parent reads only after the kill, so a full pipe blocks the child here, where
        // SIGKILL still ends it. A failed write exits with 3, which the parent's WIFSIGNALED check
        // catches.
        if (write(fd, &report, sizeof report) != ssize_t(sizeof report))
            _exit(3);
    }
}

TEST(SqlitePreferencesKill, EverySetterThatReturnedSurvivesSigkill) {
    tests::TempDir dir;
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> delayMs(3, 200);
    std::vector<Report> returned;  // every setter that returned, over all rounds
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            RunWriter(dir.Path(), round, fds[1]);
        }
        // While the parent held its own write end, the read loop below would never see end of file
        // and would hang.
        close(fds[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng)));
        kill(child, SIGKILL);
        int status = 0;
        // Once the child is reaped no more reports can arrive, and those already sent stay
        // buffered in the pipe.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself with status " << status;

        std::vector<Report> reports;
        Report r;
        while (read(fds[0], &r, sizeof r) == ssize_t(sizeof r))
            reports.push_back(r);
        close(fds[0]);
        returned.insert(returned.end(), reports.begin(), reports.end());

        // Closed at the end of the round, before the next fork, so no child inherits an open
        // SQLite connection.
        SqlitePreferences store(dir.Path());
        ASSERT_FALSE(store.InMemory());
        for (const Report& rep : returned) {
            const std::string key = KeyOf(rep.round, rep.index);
            ASSERT_TRUE(store.HasKey(key)) << key;
            if (rep.kind == 0) {
                ASSERT_EQ(store.GetInt(key), rep.round * 100000 + rep.index) << key;
            } else if (rep.kind == 1) {
                ASSERT_EQ(store.GetFloat(key), float(rep.index) + 0.25f) << key;
            } else {
                ASSERT_EQ(store.GetString(key), TextOf(rep.round, rep.index)) << key;
            }
        }
        // Empty when the kill came before the first report.
        if (!reports.empty()) {
            // The setter after the last report may have landed too, but never an older value.
            EXPECT_GE(store.GetInt("last"), round * 100000 + reports.back().index);
        }
    }
    RecordProperty("setters_returned", int(returned.size()));
    // The kills must have hit a writer at work, not one still opening the store.
    EXPECT_GT(returned.size(), 30u);
}

// A reset killed at any moment leaves the whole store or none of it, never a part.
TEST(SqlitePreferencesKill, AResetKilledAnywhereRemovesAllOrNothing) {
    constexpr int kEntries = 300;
    tests::TempDir dir;
    std::mt19937 rng(20241224);
    std::uniform_int_distribution<int> delayMs(3, 120);
    std::set<size_t> seen;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SqlitePreferences store(dir.Path());
            for (;;) {
                {
                    // This inner scope commits the fill before the reset group opens; otherwise
                    // the two would nest.
                    WriteGroup fill(store);
                    for (int i = 0; i < kEntries; ++i)
                        store.SetInt("k" + std::to_string(i), i);
                }
                WriteGroup reset(store);
                store.RemoveAll();
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        SqlitePreferences store(dir.Path());
        ASSERT_FALSE(store.InMemory());
        // Zero also covers a kill before the first fill was committed.
        const size_t count = store.AllEntries().size();
        seen.insert(count);
        ASSERT_TRUE(count == 0 || count == size_t(kEntries)) << count << " entries";
    }
    RecordProperty("distinct_counts", int(seen.size()));
}

}  // namespace
}  // namespace platform
