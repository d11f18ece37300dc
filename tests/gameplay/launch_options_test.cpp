/*
 * Parses command lines as word lists and checks the chosen options, or that a non-empty error
 * comes back for bad input.
 */
#include <gtest/gtest.h>

#include "app/options.h"

namespace app {
namespace {

TEST(LaunchOptionsTest, OpenALevelByModeAndNumberOrByFile) {
    // A value may follow its option as the next word or after an equals sign; both forms are mixed
    // here.
    const ParseResult r = ParseOptions({"--mode", "rank", "--level=4", "--level-file", "x.json"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.mode, "rank");
    EXPECT_EQ(r.options.level, 4);
    EXPECT_EQ(r.options.levelFile, "x.json");
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--mode", "daily"},
                                                {"--level", "-1"},
                                                {"--level", "two"},
                                                {"--level-file", ""},
                                                {"--mode"}}) {
        EXPECT_NE(ParseOptions(bad).error, "") << bad[0];
    }
}

}  // namespace
}  // namespace app
