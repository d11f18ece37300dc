#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The name an #include line names, with its opening mark (" or <); empty for other lines.
std::string Included(const std::string& line, char& mark) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#')
        return {};
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0)
        return {};
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || (line[i] != '"' && line[i] != '<'))
        return {};
    mark = line[i];
    const size_t end = line.find(mark == '"' ? '"' : '>', i + 1);
    return end == std::string::npos ? std::string() : line.substr(i + 1, end - i - 1);
}

bool Lower(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::islower(c) || std::isdigit(c) || c == '_';
    });
}

// The rules are the one truth the game, the level tool and a server share: they may include
// their own headers and the standard library, nothing else.
TEST(RulesLibraryTest, IncludesOnlyItselfAndTheStandardLibrary) {
    const std::filesystem::path dir = std::filesystem::path(TILETRAY_TEST_DIR) / "../src/rules";
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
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
            char mark = 0;
            const std::string name = Included(line, mark);
            if (name.empty())
                continue;
            // Our own headers are "rules/name.h"; standard ones have no folder and no extension.
            const bool own = mark == '"' && name.starts_with("rules/") && name.ends_with(".h") &&
                             Lower(name.substr(6, name.size() - 8));
            const bool standard = mark == '<' && Lower(name);
            EXPECT_TRUE(own || standard)
                << entry.path().filename().string() << ":" << number << " includes " << name;
        }
    }
    EXPECT_GT(files, 10);
}

}  // namespace
