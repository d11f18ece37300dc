/*
 * Drives a ScriptRecorder with pointer, key and text events on a runtime whose clock the test
 * advances, then runs the recorded file through ParseScript and compares the commands with what
 * was done.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "app/script.h"
#include "app/script_recorder.h"
#include "engine/backend/null/test_driver.h"

namespace app {
namespace {

TEST(ScriptRecorder, WritesAScriptThatParsesBackToWhatWasDone) {
    engine::TestDriver driver;
    engine::Runtime& rt = driver.GetRuntime();
    rt.SetScreenSize({540, 960});
    const std::string path =
        ::testing::TempDir() + "/recorded_" + std::to_string(::getpid()) + ".txt";
    ScriptRecorder recorder(rt);
    ASSERT_TRUE(recorder.Open(path, 77, "Home"));

    driver.Advance(0.5);
    recorder.OnPointerDown({270, 480});
    recorder.OnPointerUp({271, 480});  // a wobble is still a tap
    driver.Advance(1.0);
    recorder.OnPointerDown({100, 900});
    recorder.OnPointerMove({150, 900});
    recorder.OnPointerUp({200, 850});
    recorder.OnKey(engine::Key::Tab, true);
    recorder.OnText("hi");

    // The recorder is still open here, so its commands must reach the file without waiting for it
    // to be closed.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const ParsedScript script = ParseScript(text.str());
    ASSERT_EQ(script.error, "") << text.str();
    using Verb = ScriptCommand::Verb;
    std::vector<Verb> verbs;
    for (const ScriptCommand& c : script.commands)
        verbs.push_back(c.verb);
    // The clock stands still after the drag, so no Wait comes before Key or Type. The move through
    // {150, 900} leaves no command of its own.
    EXPECT_EQ(verbs, (std::vector<Verb>{Verb::Seed, Verb::Scene, Verb::Wait, Verb::TapAt,
                                        Verb::Wait, Verb::DragAt, Verb::Key, Verb::Type}))
        << text.str();
    EXPECT_EQ(script.commands[0].number, 77);
    EXPECT_NEAR(script.commands[2].number, 0.5, 1e-6);
    // Canvas units are half a screen unit here and y counts from the top: 270 * 2 = 540 and (960 -
    // 480) * 2 = 960. The press counts, not the release at 271.
    EXPECT_EQ(script.commands[3].x, 540);
    EXPECT_EQ(script.commands[3].y, 960);
    EXPECT_NEAR(script.commands[4].number, 1.0, 1e-6);
    // The start is (100 * 2, (960 - 900) * 2) = (200, 120), and the drag is (100 * 2, 50 * 2) =
    // (200, 100).
    EXPECT_EQ(script.commands[5].x, 200);
    EXPECT_EQ(script.commands[5].y, 120);
    EXPECT_EQ(script.commands[5].dx, 200);
    EXPECT_EQ(script.commands[5].dy, 100) << "down the screen is positive";
    EXPECT_TRUE(script.commands[6].shift);
    EXPECT_EQ(script.commands[7].text, "hi");
}

}  // namespace
}  // namespace app
