/*
 * Checks the script language from both ends: ParseScript turning text into commands or a first
 * error, and ScriptRunner carrying commands out on a runtime. The parser tests need only strings.
 * The runner tests mostly go through the fixture's Run, which parses a source, hands the commands
 * to a new runner and returns its outcome, while frames and screenshots go to FakeHost and printed
 * lines to a string stream. Driver, host and stream last for the whole test, so a second Run
 * continues with the clock, counts and output of the first.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/script.h"
#include "app/script_runner.h"
#include "engine/backend/null/test_driver.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace app {
namespace {

using Verb = ScriptCommand::Verb;

TEST(ScriptParser, ReadsEveryCommandAndSkipsCommentsAndBlankLines) {
    const ParsedScript s = ParseScript(
        "# a comment\n\nseed 42\nscene Home\ntap Home/Play Button\ntap-at 540 960.5\n"
        "drag Home/Map -300 0\ndrag-at 10 20 30 40\nkey Shift+Tab\ntype  hi there\n"
        "paste x\nwait 1.5\nshot out/a.png\nprint Home/Score\nquit\n");
    ASSERT_EQ(s.error, "");
    ASSERT_EQ(s.commands.size(), 13u);
    EXPECT_EQ(s.commands[0].verb, Verb::Seed);
    EXPECT_EQ(s.commands[0].number, 42);
    EXPECT_EQ(s.commands[0].line, 3);
    EXPECT_EQ(s.commands[2].text, "Home/Play Button");
    EXPECT_EQ(s.commands[3].y, 960.5f);
    EXPECT_EQ(s.commands[4].text, "Home/Map");
    EXPECT_EQ(s.commands[4].dx, -300);
    EXPECT_EQ(s.commands[6].key, engine::Key::Tab);
    EXPECT_TRUE(s.commands[6].shift);
    // The source has two spaces after "type": the first separates the argument, the second belongs
    // to it.
    EXPECT_EQ(s.commands[7].text, " hi there") << "typed text keeps its spaces";
    EXPECT_EQ(s.commands[9].number, 1.5);
    EXPECT_EQ(s.commands[12].verb, Verb::Quit);
}

TEST(ScriptParser, NamesTheLineOfTheFirstBadCommand) {
    struct Case {
        const char* source;
        const char* error;
    };
    // Expected errors may be just the start of the message. The numeric cases cover missing,
    // surplus, negative and non-numeric arguments; for until, a limit of 0 is refused as well.
    const Case cases[] = {
        {"seed 1\njump 3\n", "line 2: unknown command \"jump\""},
        {"seed x", "line 1: seed needs a whole number"},
        {"seed -1", "line 1: seed needs a whole number"},
        {"\n\ntap\n", "line 3: tap needs an object path"},
        {"tap-at 1", "line 1: tap-at needs X Y"},
        {"tap-at 1 2 3", "line 1: tap-at needs X Y"},
        {"drag A 1", "line 1: drag needs PATH DX DY"},
        {"key Jump", "line 1: unknown key \"Jump\""},
        {"wait -1", "line 1: wait needs seconds"},
        {"wait soon", "line 1: wait needs seconds"},
        {"type", "line 1: type needs text"},
        {"quit now", "line 1: quit takes nothing"},
        {"until Home/Play", "line 1: until needs SECONDS PATH"},
        {"until 0 Home/Play", "line 1: until needs SECONDS PATH"},
    };
    for (const Case& c : cases) {
        const ParsedScript s = ParseScript(c.source);
        // rfind with position 0 can match only at the start, which makes this a prefix test that
        // leaves the rest of the message free.
        EXPECT_EQ(s.error.rfind(c.error, 0), 0u) << c.source << " -> " << s.error;
    }
}

TEST(ScriptParser, KeyNamesRoundTrip) {
    for (engine::Key k : {engine::Key::Tab, engine::Key::Escape, engine::Key::End}) {
        for (bool shift : {false, true}) {
            // Starts as the opposite of the expected value, so the check below fails if
            // KeyFromName leaves it unwritten.
            bool parsedShift = !shift;
            EXPECT_EQ(KeyFromName(KeyName(k, shift), &parsedShift), k);
            EXPECT_EQ(parsedShift, shift);
        }
    }
}

TEST(ScriptParser, UntilTakesTheRestOfTheLineAsItsText) {
    const ParsedScript s = ParseScript("until 30 Home/Board/Line World · all time\nuntil 2 A/B\n");
    ASSERT_EQ(s.error, "");
    ASSERT_EQ(s.commands.size(), 2u);
    EXPECT_EQ(s.commands[0].verb, Verb::Until);
    EXPECT_EQ(s.commands[0].number, 30);
    // The first space after the path ends it, unlike in tap, where "Home/Play Button" is one path.
    // What follows, spaces included, becomes the text to match, and it is empty when nothing
    // follows.
    EXPECT_EQ(s.commands[0].text, "Home/Board/Line");
    EXPECT_EQ(s.commands[0].match, "World · all time");
    EXPECT_EQ(s.commands[1].match, "");
}

// Shows "Ready" on its object's text ten frames after it starts, as an answer from outside does.
class ReadyLater : public engine::Component {
public:
    void Update() override {
        // Comparing for equality sets the text once, on the tenth update, and leaves it alone
        // afterwards. The object needs a Text by then.
        if (++frames == 10)
            Object().GetComponent<engine::Text>()->SetText("Ready");
    }
    int frames = 0;
};

// Runs frames on the runtime without drawing; screenshots land in a list.
class FakeHost : public ScriptHost {
public:
    void Frame(engine::Runtime& runtime, double seconds) override {
        runtime.Tick(seconds);
        frames++;
    }
    bool Screenshot(engine::Runtime&, const std::string& path, std::string* error) override {
        // A path containing "forbidden" stands for a failed save: the error is filled in and the
        // path is not listed, so shots holds successful ones only.
        if (path.find("forbidden") != std::string::npos) {
            *error = "permission denied";
            return false;
        }
        shots.push_back(path);
        return true;
    }
    int frames = 0;
    std::vector<std::string> shots;
};

class ScriptRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        driver.GetRuntime().SetScreenSize({540, 960});
        // The scene has to be registered before a script names it. The callback builds fresh
        // objects at each load, so Answer starts counting its frames again, while presses lives in
        // the fixture and adds up over loads.
        driver.GetRuntime().RegisterScene("Home", [this](engine::Runtime& rt) {
            GameObject* canvas = rt.CreateObject("Home");
            canvas->AddComponent<engine::Canvas>();
            // No picture: only reachable through TryPress.
            GameObject* play = canvas->CreateChild("Play");
            play->SetSize({300, 120});
            play->AddComponent<engine::Button>()->AddListener([this] { presses++; });
            play->AddComponent<engine::Text>("Play");
            GameObject* answer = canvas->CreateChild("Answer");
            answer->AddComponent<engine::Text>("…");
            answer->AddComponent<ReadyLater>();
            GameObject* locked = canvas->CreateChild("Locked");
            locked->AddComponent<engine::Button>()->interactable = false;
        });
    }
    using GameObject = engine::GameObject;

    // Each call gets its own runner but shares the runtime, host and out. A source that does not
    // parse fails the test here, so the runner tests are about execution errors only.
    ScriptOutcome Run(const std::string& source) {
        const ParsedScript s = ParseScript(source);
        EXPECT_EQ(s.error, "");
        ScriptRunner runner(driver.GetRuntime(), host, out);
        return runner.Run(s.commands);
    }

    engine::TestDriver driver;
    FakeHost host;
    std::ostringstream out;
    int presses = 0;
};

TEST_F(ScriptRunnerTest, TapsPrintsShootsAndWaitsExactly) {
    const ScriptOutcome r =
        Run("seed 5\nscene Home\ntap Home/Play\nwait 0.5\nprint Home/Play\nshot a.png\n");
    EXPECT_EQ(r.exitCode, 0) << r.message;
    EXPECT_EQ(presses, 1);
    EXPECT_NEAR(driver.GetRuntime().Clock().time, 0.5, 1e-9) << "only the wait moves time";
    EXPECT_EQ(host.shots, (std::vector<std::string>{"a.png"}));
    // The 300 x 120 canvas-unit button covers 150 x 60 on the 540 x 960 screen. Centred, its
    // corner is at ((540 - 150) / 2, (960 - 60) / 2) = (195, 450).
    EXPECT_EQ(out.str(),
              "Home/Play rect=(195,450,150,60) active=true interactable=true text=\"Play\"\n");
}

TEST_F(ScriptRunnerTest, StopsAtTheLineThatFails) {
    struct Case {
        const char* source;
        const char* message;
    };
    const Case cases[] = {
        {"scene Home\ntap Home/Nope\nquit\n", "line 2: no object at \"Home/Nope\""},
        {"scene Away\n", "line 1: unknown scene \"Away\""},
        {"scene Home\n\nprint Missing\n", "line 3: no object at \"Missing\""},
        {"scene Home\ntap Home/Locked\n", "line 2: nothing at Home/Locked takes a tap"},
        {"scene Home\nshot forbidden.png\n", "line 2: cannot save \"forbidden.png\""},
        {"scene Home\ndrag Home/None 5 5\n", "line 2: no object at"},
    };
    for (const Case& c : cases) {
        const ScriptOutcome r = Run(c.source);
        EXPECT_EQ(r.exitCode, 2) << c.source;
        EXPECT_EQ(r.message.rfind(c.message, 0), 0u) << r.message;
    }
    // Covers all the cases together, since presses is not reset between them.
    EXPECT_EQ(presses, 0);
}

TEST_F(ScriptRunnerTest, UntilRunsFramesTillTheTextShowsOrItsTimeIsUp) {
    const ScriptOutcome ready = Run("scene Home\nuntil 30 Home/Answer Ready\nprint Home/Answer\n");
    EXPECT_EQ(ready.exitCode, 0) << ready.message;
    EXPECT_NE(out.str().find("text=\"Ready\""), std::string::npos);
    // host.frames keeps growing over both runs, so the count is kept here to measure the second
    // run alone.
    const int frames = host.frames;
    // The scene is loaded anew and its text does turn to "Ready", but never to the one asked for,
    // so only the time limit can end the wait.
    const ScriptOutcome late = Run("scene Home\nuntil 0.2 Home/Answer Never\n");
    EXPECT_EQ(late.exitCode, 2);
    EXPECT_EQ(late.message.rfind("line 2: \"Home/Answer\" does not show \"Never\" after 0.2 s", 0),
              0u)
        << late.message;
    EXPECT_GT(host.frames, frames + 10) << "frames went on while it waited";
}

TEST_F(ScriptRunnerTest, CanvasPositionsCountFromTheTopLeft) {
    // Used for the conversion alone; Run below makes a runner of its own.
    ScriptRunner runner(driver.GetRuntime(), host, out);
    // World y grows upwards and canvas y downwards, at two canvas units to one world unit: the
    // canvas origin is the top edge, y = 960, and (1080, 1920) is the bottom right corner, (540,
    // 0).
    EXPECT_EQ(runner.CanvasToWorld(0, 0), (engine::Vec2{0, 960}));
    EXPECT_EQ(runner.CanvasToWorld(1080, 1920), (engine::Vec2{540, 0}));
    const ScriptOutcome r = Run("scene Home\nquit\nwait 5\n");
    EXPECT_TRUE(r.quit);
    EXPECT_EQ(driver.GetRuntime().Clock().time, 0) << "nothing runs after quit";
}

}  // namespace
}  // namespace app
