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
    };
    for (const Case& c : cases) {
        const ParseResult r = ParseOptions(c.args);
        EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << r.error;
    }
}

}  // namespace
}  // namespace app
