/*
 * Checks a keyboard-only script in two stages. Its text is read first, to make sure that it
 * contains no command that could act on the game other than the five allowed keys. The game binary
 * then plays it off-screen on an empty data folder, and the analytics log tells whether the level
 * was won.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// An unreadable file comes back as an empty string.
std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first adventure level played off-screen with the arrow keys and Enter alone, as written
// by tools/make_keyboard_win.py, is won: every tap leaves the focus on the board where the next
// arrows expect it.
TEST(KeyboardWinScriptTest, ArrowsAndEnterWinTheFirstAdventureLevel) {
    const std::filesystem::path script =
        std::filesystem::path(TILETRAY_TEST_DIR) / "scripts" / "keyboard_win.txt";
    std::istringstream lines(Slurp(script));
    int enters = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("key ", 0) == 0) {
            const std::string key = line.substr(4);
            EXPECT_TRUE(key == "Enter" || key == "Left" || key == "Right" || key == "Up" ||
                        key == "Down")
                << line;
            enters += key == "Enter";
        } else {
            // Waits, a seed, comments and the final quit may stand between the keys; a tap or any
            // other command fails here.
            EXPECT_TRUE(line.empty() || line[0] == '#' || line.rfind("wait ", 0) == 0 ||
                        line.rfind("seed ", 0) == 0 || line == "quit")
                << "not a key: " << line;
        }
    }
    // Also catches a script that is missing or empty, because the loop above would then have
    // checked nothing.
    EXPECT_GT(enters, 0);

    const std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) / "keyboard_win_script";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "data");
    const std::string command =
        std::string("'") + TILETRAY_BINARY + "' --headless --data-dir '" + (dir / "data").string() +
        "' --mode adventure --level 0 --script '" + script.string() + "' >'" +
        (dir / "out.txt").string() + "' 2>'" + (dir / "err.txt").string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << Slurp(dir / "err.txt");

    const std::string events = Slurp(dir / "data" / "analytics.ndjson");
    const size_t end = events.find("\"level_end\"");
    ASSERT_NE(end, std::string::npos) << events;
    // Cuts out the rest of this one event, so that the result and the stage must belong to the
    // same level end.
    const std::string line = events.substr(end, events.find('\n', end) - end);
    EXPECT_NE(line.find("[\"result\",\"string\",\"win\"]"), std::string::npos) << line;
    // Stage 0 is the level asked for with --level 0.
    EXPECT_NE(line.find("[\"stage\",\"int\",0]"), std::string::npos) << line;
    std::filesystem::remove_all(dir);
}

}  // namespace
