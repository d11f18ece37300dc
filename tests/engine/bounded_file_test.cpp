/*
 * Checks that bounded reading returns a whole file or a problem with no text, never a cut-off
 * part. Real files, links, pipes and devices are put before ReadBoundedFile and CheckBoundedFile,
 * which work on paths, and ReadAtMost, which works on an open descriptor.
 */
#include "engine/core/bounded_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/named_pipe.h"
#include "platform/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

TEST(BoundedFileTest, ReadsARegularFileUpToTheLimitAndNoLarger) {
    tests::TempDir dir;
    // The length is given because the text holds a zero byte, where a plain literal would end. The
    // literal is split because "de" would otherwise be read as more digits of the hex escape.
    dir.Write("eight.txt", std::string("a\0b\nc\xff"
                                       "de",
                                       8));
    dir.Write("empty.txt", "");
    fs::create_symlink(dir.File("eight.txt"), dir.File("link.txt"));

    const FileText full = ReadBoundedFile(dir.File("eight.txt"), 8);
    ASSERT_TRUE(full.Ok()) << full.Error();
    EXPECT_EQ(full.text, std::string("a\0b\nc\xff"
                                     "de",
                                     8));
    EXPECT_TRUE(ReadBoundedFile(dir.File("link.txt"), 8).Ok());
    // The limit is inclusive, so an empty file passes even a limit of zero.
    const FileText empty = ReadBoundedFile(dir.File("empty.txt"), 0);
    EXPECT_TRUE(empty.Ok());
    EXPECT_EQ(empty.text, "");

    const FileText over = ReadBoundedFile(dir.File("eight.txt"), 7);
    EXPECT_EQ(over.problem, FileProblem::TooLarge);
    EXPECT_EQ(over.text, "");
    EXPECT_EQ(over.Error(),
              dir.File("eight.txt") + ": 8 bytes, more than the 7 bytes allowed; it is not read");
}

TEST(BoundedFileTest, RefusesWhatIsNotARegularFileWithoutReadingOrBlocking) {
    tests::TempDir dir;
    fs::create_directory(dir.File("folder"));
    // Opening a named pipe for reading normally blocks until a writer comes, and none does here,
    // so a careless open would hang the test.
    tests::NamedPipe pipe(dir.File("pipe"));
    ASSERT_TRUE(pipe.Ready());
    fs::create_symlink(dir.File("pipe"), dir.File("pipe_link"));
    // A sparse file takes no room on the disk.
    dir.Write("huge.json", "");
    // One byte past 16 MiB: 16777216 + 1 = 16777217, the number the message must show.
    fs::resize_file(dir.File("huge.json"), (size_t(16) << 20) + 1);

    struct Case {
        std::string path;
        FileProblem problem;
        const char* says;
    };
    const Case cases[] = {
        {dir.File("none.json"), FileProblem::Missing, "cannot read the file: No such file"},
        {dir.File("folder"), FileProblem::NotRegular, "not a regular file but a directory"},
        {dir.File("pipe"), FileProblem::NotRegular, "not a regular file but a named pipe"},
        {dir.File("pipe_link"), FileProblem::NotRegular, "but a named pipe"},
        {"/dev/zero", FileProblem::NotRegular, "not a regular file but a device"},
        {dir.File("huge.json"), FileProblem::TooLarge,
         "16777217 bytes, more than the 16 MiB allowed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Both functions must give the same verdict on each path, whether or not the content is
        // wanted.
        for (const FileText& file : {ReadBoundedFile(c.path, size_t(16) << 20),
                                     CheckBoundedFile(c.path, size_t(16) << 20)}) {
            EXPECT_EQ(file.problem, c.problem);
            EXPECT_EQ(file.text, "");
            // Searching backwards from position 0 can match only at the start, so this asks
            // whether the message begins with the path.
            EXPECT_EQ(file.Error().rfind(c.path + ": ", 0), 0u) << file.Error();
            EXPECT_NE(file.what.find(c.says), std::string::npos) << file.what;
        }
    }
    // The kind of file is judged as well as its size: a device is refused even when nothing could
    // be read from it.
    EXPECT_TRUE(CheckBoundedFile("/dev/null", 0).problem == FileProblem::NotRegular);
}

TEST(BoundedFileTest, TheReadStopsAtTheLimitWhateverTheSizeSays) {
    // Files under /proc say they are empty and are not.
    if (fs::exists("/proc/self/status")) {
        const FileText status = ReadBoundedFile("/proc/self/status", 16);
        EXPECT_EQ(status.problem, FileProblem::TooLarge) << status.what;
        EXPECT_NE(status.what.find("more than the 16 bytes allowed"), std::string::npos);
        EXPECT_TRUE(ReadBoundedFile("/proc/self/status", 1 << 20).Ok());
    }

    // An endless source ends at the limit.
    const int zero = ::open("/dev/zero", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(zero, 0);
    std::string out;
    EXPECT_FALSE(ReadAtMost(zero, size_t(1) << 20, out));
    // A zero errno tells a stop at the limit apart from a read that failed, as both return false.
    EXPECT_EQ(errno, 0);
    EXPECT_LE(out.size(), size_t(1) << 20);
    ::close(zero);

    // Exactly one byte past the limit is taken from the source.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // A hundred bytes fit in the pipe's buffer, so the write finishes with nobody reading yet.
    // Closing the write end then lets the second read find the end.
    ASSERT_EQ(::write(ends[1], std::string(100, 'x').data(), 100), 100);
    ::close(ends[1]);
    std::string first;
    EXPECT_FALSE(ReadAtMost(ends[0], 10, first));
    std::string rest;
    EXPECT_TRUE(ReadAtMost(ends[0], 1000, rest));
    // The first read took its 10 bytes and one more to learn that there was more: 100 - 11 = 89.
    EXPECT_EQ(rest.size(), 89u);
    ::close(ends[0]);
}

}  // namespace
}  // namespace engine
