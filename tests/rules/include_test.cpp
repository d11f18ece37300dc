#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace {

// The rules are the one truth the game, the level tool and a server share: they may include
// their own headers and the standard library, nothing else.
TEST(RulesLibraryTest, IncludesOnlyItselfAndTheStandardLibrary) {
    const std::filesystem::path dir = std::filesystem::path(TILETRAY_TEST_DIR) / "../src/rules";
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    const std::regex ownHeader(R"(rules/[a-z0-9_]+\.h)");
    // Standard headers have no extension and no folder, apart from the C library's own.
    const std::regex standardHeader(R"([a-z_]+|c[a-z]+)");
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file())
            continue;
        ++files;
        std::ifstream in(entry.path());
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            std::smatch m;
            if (!std::regex_search(line, m, include))
                continue;
            const std::string name = m[2];
            const bool fine = m[1] == "\"" ? std::regex_match(name, ownHeader)
                                           : std::regex_match(name, standardHeader);
            EXPECT_TRUE(fine) << entry.path().filename().string() << ":" << number << " includes "
                              << name;
        }
    }
    EXPECT_GT(files, 10);
}

}  // namespace
