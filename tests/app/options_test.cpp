/*
 * Tests how command line arguments become options, and the separate check of a level file. Parsing
 * returns the options together with an error text that is empty on success, so the tests look at
 * the error before trusting the values. The level file check takes parsed options and looks at
 * what kind of file the path names and how large it is, leaving its content to the loader.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/options.h"
#include "platform/named_pipe.h"
#include "platform/temp_dir.h"

namespace app {
namespace {

TEST(Options, ParsesKnownOptionsInBothForms) {
    // Covers a value as the next argument, a value after "=", and a flag without a value.
    const ParseResult r = ParseOptions({"--scene", "Gallery", "--seed=7", "--headless"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.scene, "Gallery");
    EXPECT_TRUE(r.options.seedGiven);
    EXPECT_EQ(r.options.seed, 7u);
    EXPECT_TRUE(r.options.headless);
}

TEST(Options, RejectsWhatItDoesNotUnderstand) {
    struct Case {
        std::vector<std::string> args;
        const char* errorPart;
    };
    // Each entry breaks one rule: an unknown name, a missing value, trailing characters after a
    // number, a number out of range, a value given to a flag, or a malformed size.
    const Case cases[] = {
        {{"--bogus"}, "unknown option: --bogus"},
        {{"--seed"}, "needs a value"},
        {{"--seed", "12x"}, "bad value for --seed"},
        {{"--frames", "0"}, "bad value for --frames"},
        {{"--headless=yes"}, "takes no value"},
        {{"stray"}, "unknown option: stray"},
        {{"--renderer", "gpu"}, "bad value for --renderer"},
        {{"--size", "540"}, "bad value for --size"},
        {{"--size", "0x960"}, "bad value for --size"},
        {{"--size", "540x960x2"}, "bad value for --size"},
        {{"--script"}, "needs a value"},
        {{"--frame-stats"}, "needs a value"},
    };
    for (const Case& c : cases) {
        const ParseResult r = ParseOptions(c.args);
        EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << r.error;
    }
}

TEST(Options, ReadsWindowAndScriptOptions) {
    const ParseResult r = ParseOptions({"--renderer=software", "--size", "360x640", "--script",
                                        "a.txt", "--record", "b.txt", "--frame-stats", "c.txt"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.frameStatsFile, "c.txt");
    EXPECT_EQ(r.options.renderer, "software");
    EXPECT_EQ(r.options.width, 360);
    EXPECT_EQ(r.options.height, 640);
    EXPECT_EQ(r.options.scriptFile, "a.txt");
    EXPECT_EQ(r.options.recordFile, "b.txt");
}

TEST(Options, ALevelFileThatCannotBeALevelStopsTheRunBeforeItIsRead) {
    tests::TempDir dir;
    dir.Write("level.json", "{}");
    // The pipe must outlive the loop below. Opening it for reading could block, so the check has
    // to recognise it beforehand.
    tests::NamedPipe pipe(dir.File("pipe.json"));
    ASSERT_TRUE(pipe.Ready());
    dir.Write("huge.json", "");
    // 16 << 20 is 16777216 bytes, exactly 16 MiB; the added byte makes it the smallest file that
    // is refused.
    std::filesystem::resize_file(dir.File("huge.json"), (size_t(16) << 20) + 1);
    struct Case {
        std::string file;
        const char* says;  // empty: accepted
    };
    const Case cases[] = {
        {"", ""},
        // Its content is the level loader's business.
        {dir.File("level.json"), ""},
        {dir.File("none.json"), "cannot read the file"},
        {dir.File("pipe.json"), "not a regular file but a named pipe"},
        {"/dev/zero", "not a regular file but a device"},
        {dir.File("huge.json"), "more than the 16 MiB allowed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Options options;
        options.levelFile = c.file;
        const std::string error = CheckLevelFile(options);
        if (*c.says == '\0') {
            EXPECT_EQ(error, "");
            continue;
        }
        // The message has to begin with the option and the path as given, for example
        // "--level-file /dev/zero: ".
        EXPECT_EQ(error.rfind("--level-file " + c.file + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace app
