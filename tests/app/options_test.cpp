#include <gtest/gtest.h>

#include "app/options.h"

namespace app {
namespace {

TEST(Options, ParsesKnownOptionsInBothForms) {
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
    };
    for (const Case& c : cases) {
        const ParseResult r = ParseOptions(c.args);
        EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << r.error;
    }
}

TEST(Options, ReadsWindowAndScriptOptions) {
    const ParseResult r = ParseOptions(
        {"--renderer=software", "--size", "360x640", "--script", "a.txt", "--record", "b.txt"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.renderer, "software");
    EXPECT_EQ(r.options.width, 360);
    EXPECT_EQ(r.options.height, 640);
    EXPECT_EQ(r.options.scriptFile, "a.txt");
    EXPECT_EQ(r.options.recordFile, "b.txt");
}

}  // namespace
}  // namespace app
