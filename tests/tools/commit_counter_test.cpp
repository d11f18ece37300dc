/*
 * Checks a wrapper around a preferences store that counts the commits passing through it and can
 * kill the process at a chosen one. Both tests send it the same events. The first compares its
 * count with the commits a fake store records below it; the second lets a forked child die at the
 * second commit and then reads from the SQLite store what survived.
 */
#include "kill_sweep/commit_counter.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/desktop/sqlite_preferences.h"
#include "platform/fake/fake_preferences.h"
#include "platform/temp_dir.h"

namespace tools {
namespace {

using Keys = std::vector<std::vector<std::string>>;

// The writes of one event as the game makes them: single setters, nested groups, an empty group.
void WriteEvents(platform::Preferences& store) {
    store.SetInt("a", 1);
    {
        // Nothing written from here on lands until this outer group closes; the close of the inner
        // one is no commit of its own.
        platform::WriteGroup outer(store);
        store.SetInt("b", 2);
        {
            platform::WriteGroup inner(store);
            store.SetFloat("c", 3.0f);
        }
        store.SetString("d", "four");
    }
    { platform::WriteGroup empty(store); }
    store.SetInt("e", 5);
}

TEST(CommitCounter, CountsAWriteOutsideAGroupAndAnOutermostGroupAsOneCommitEach) {
    platform::FakePreferences inner;
    CommitCounter counter(inner);
    Keys seen;
    counter.onCommit = [&seen](int n, const std::vector<std::string>& keys) {
        // Commits are numbered from 1, and the number is checked before its keys are added.
        EXPECT_EQ(n, int(seen.size()) + 1);
        seen.push_back(keys);
    };
    WriteEvents(counter);
    const Keys expected{{"a"}, {"b", "c", "d"}, {"e"}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(counter.Landed(), 3);
    // The same commits as the store below counts them, and every value went through.
    EXPECT_EQ(inner.commits, expected);
    EXPECT_EQ(inner.GetString("d"), "four");
}

// A child writes the events on a real store and is killed at commit 2 (the group b, c, d).
TEST(CommitCounter, DiesAtTheChosenCommitBeforeOrAfterItLands) {
    for (const CommitCounter::Kill when :
         {CommitCounter::Kill::Before, CommitCounter::Kill::After}) {
        const bool after = when == CommitCounter::Kill::After;
        SCOPED_TRACE(after ? "after" : "before");
        tests::TempDir dir;
        int fds[2];
        // The pipe is made before the fork so that both processes hold it.
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            platform::SqlitePreferences store(dir.Path());
            CommitCounter counter(store);
            // Runs in the child just before it dies, and sends the number of keys through the
            // pipe, the only word the parent gets from it.
            counter.KillAt(2, when, [fd = fds[1]](const std::vector<std::string>& keys) {
                const std::string text = std::to_string(keys.size());
                if (write(fd, text.data(), text.size()) < 0)
                    _exit(3);
            });
            WriteEvents(counter);
            // Reached only if the kill did not happen, which the parent sees as a normal exit.
            // _exit also keeps the child from running the rest of the tests or flushing output
            // buffers copied from the parent.
            _exit(0);
        }
        // While the parent held this end open, its read would wait forever for a child that died
        // without writing.
        close(fds[1]);
        char told[8] = {};
        // One byte is expected, the digit 3; the zeroed array, read one short of its size, stays a
        // terminated string.
        ASSERT_EQ(read(fds[0], told, sizeof told - 1), 1);
        close(fds[0]);
        int status = 0;
        // The child has to be gone before its store is opened again below.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGKILL);
        EXPECT_STREQ(told, "3") << "the kill is told the three keys of the group";

        platform::SqlitePreferences store(dir.Path());
        // A store that fell back to memory would say nothing about what reached the disk.
        ASSERT_FALSE(store.InMemory());
        EXPECT_EQ(store.GetInt("a"), 1);
        // The three keys agree with each other in both runs: the group lands whole or not at all.
        EXPECT_EQ(store.HasKey("b"), after);
        EXPECT_EQ(store.HasKey("c"), after);
        EXPECT_EQ(store.HasKey("d"), after);
        EXPECT_FALSE(store.HasKey("e"));
    }
}

}  // namespace
}  // namespace tools
