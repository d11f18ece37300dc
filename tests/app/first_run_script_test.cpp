/*
 * Runs the built game binary as a child process on a recorded script and checks what it leaves
 * behind. The game saves into a data folder under the test's temp directory, and its two output
 * streams go to files beside it. Once it has ended, the test reads back the printed object lines
 * and the analytics log. A second run of the same binary then dumps the saved preferences from
 * that same folder.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// A file that cannot be opened gives an empty string, so a missing output fails a later search.
std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The recorded first run of a new player, replayed off-screen on an empty data folder, ends on
// the home screen in Adventure mode with every tutorial level reported.
TEST(FirstRunScriptTest, TheRecordedFirstRunEndsHomeInAdventure) {
    const std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) / "first_run_script";
    // Progress left by an aborted earlier run would make this something other than a first run.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "data");
    const std::string command = std::string("'") + TILETRAY_BINARY + "' --headless --data-dir '" +
                                (dir / "data").string() + "' --script '" + TILETRAY_TEST_DIR +
                                "/scripts/first_run.txt' >'" + (dir / "out.txt").string() +
                                "' 2>'" + (dir / "err.txt").string() + "'";
    const int status = std::system(command.c_str());
    // std::system returns a wait status; WEXITSTATUS means something only after WIFEXITED holds.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << Slurp(dir / "err.txt");
    const std::string out = Slurp(dir / "out.txt");
    EXPECT_NE(out.find("Home/Screen/Pages/Content/Main/ButtonPlay/LabelArea/Label"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("text=\"Level 1\""), std::string::npos) << out;

    // The rule's three coach marks, in order, before the first booster.
    size_t mark = 0;
    for (const char* line :
         {"Tap a card with nothing on top", "Three of a kind clear", "A full tray loses"}) {
        mark = out.find("FocusParent/Coach/Text", mark);
        ASSERT_NE(mark, std::string::npos) << line << "\n" << out;
        const std::string shown = out.substr(mark, out.find('\n', mark) - mark);
        EXPECT_NE(shown.find(std::string("active=true text=\"") + line + "\""), std::string::npos)
            << shown;
        // Steps past this match, so the next text has to come from a later one.
        mark += 1;
    }

    // One step per tutorial level, in order, each with its own booster used once.
    const std::string events = Slurp(dir / "data" / "analytics.ndjson");
    size_t at = 0;
    for (int level = 0; level < 4; ++level) {
        const std::string step =
            "\"tutorial_step\",\"params\":[[\"step\",\"int\"," + std::to_string(level) + "]";
        // The search resumes at the previous step, which enforces the order. That step cannot
        // match again, because the level number is part of the text.
        at = events.find(step, at);
        ASSERT_NE(at, std::string::npos) << "level " << level << "\n" << events;
        const std::string line = events.substr(at, events.find('\n', at) - at);
        EXPECT_NE(line.find("[\"type_" + std::to_string(level) + "\",\"int\",1]"),
                  std::string::npos)
            << line;
    }
    // Starting at `at + 1` skips the step of level 3 itself.
    EXPECT_EQ(events.find("\"tutorial_step\"", at + 1), std::string::npos) << "no fifth step";

    const std::string prefs = (dir / "prefs.txt").string();
    ASSERT_EQ(std::system((std::string("'") + TILETRAY_BINARY + "' prefs --data-dir '" +
                           (dir / "data").string() + "' >'" + prefs + "'")
                              .c_str()),
              0);
    EXPECT_NE(Slurp(prefs).find("{\"key\": \"gm\", \"type\": \"int\", \"value\": 1}"),
              std::string::npos)
        << Slurp(prefs);
    std::filesystem::remove_all(dir);
}

}  // namespace
