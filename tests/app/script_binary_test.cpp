/*
 * Runs the game binary on small scripts and examines its exit code, its printed text and the
 * pictures it saves. The fixture gives each test its own folder, writes the script there, starts
 * the binary through the shell and collects both output streams once it has ended. The screenshot
 * test joins two of these results: the rectangles printed by the script tell it where in the saved
 * picture to count coloured pixels.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "engine/backend/sdl/sdl_png.h"
#include "engine/core/math.h"

namespace {

struct RunResult {
    // Stays -1 when the process did not exit normally, for example after a signal, so it cannot be
    // taken for success.
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the game binary on a script; the script text is written to a file first.
class ScriptBinaryTest : public ::testing::Test {
protected:
    // The test's name is part of the path, so tests running side by side do not overwrite each
    // other's files.
    std::string dir = ::testing::TempDir() + "/script_binary_" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name();

    void SetUp() override { std::system(("mkdir -p '" + dir + "'").c_str()); }

    // Each run overwrites the output files of the one before, so they are read into the result
    // right away. The data folder is kept between the runs of one test.
    RunResult Run(const std::string& args) {
        const std::string command = std::string("'") + TILETRAY_BINARY + "' --data-dir '" + dir +
                                    "/data' " + args + " >'" + dir + "/out.txt' 2>'" + dir +
                                    "/err.txt'";
        const int status = std::system(command.c_str());
        RunResult r;
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = Slurp(dir + "/out.txt");
        r.err = Slurp(dir + "/err.txt");
        return r;
    }
    RunResult RunScript(const std::string& script, const std::string& extra = "--headless") {
        // The stream is a temporary that closes at the end of this statement, so the script is
        // complete on disk before the binary starts.
        std::ofstream(dir + "/script.txt") << script;
        return Run(extra + " --script '" + dir + "/script.txt'");
    }
};

TEST_F(ScriptBinaryTest, BadScriptsStopWithCodeTwoNamingTheLine) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"scene RenderCheck\nfly away\n", "line 2: unknown command \"fly\""},
        {"scene RenderCheck\nwait 0.1\ntap Canvas/Nothing\n", "line 3: no object at"},
        {"scene Nowhere\n", "line 1: unknown scene"},
    };
    // The scripts fail on different lines, and a command that fails while running has to name its
    // line just like one that cannot be parsed.
    for (const Case& c : cases) {
        const RunResult r = RunScript(c.script);
        EXPECT_EQ(r.exitCode, 2) << c.script << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    const RunResult missing = Run("--headless --script '" + dir + "/no-such-script.txt'");
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("cannot read the script"), std::string::npos) << missing.err;
}

TEST_F(ScriptBinaryTest, WithoutADisplayAWindowedRunSuggestsHeadless) {
    // With a display the run would open a real window and would not fail.
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) {
        GTEST_SKIP() << "a display is available here";
    }
    const RunResult r = Run("--scene RenderCheck");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
}

// Finds a line such as "Canvas/Title rect=(10,20,300,40)" and reads its four numbers. A path that
// was not printed gives the default rectangle, which the callers notice by its width or by the
// missing pixels.
engine::Rect RectOf(const std::string& out, const std::string& path) {
    const size_t at = out.find(path + " rect=(");
    engine::Rect r;
    if (at == std::string::npos)
        return r;
    std::sscanf(out.c_str() + at + path.size(), " rect=(%f,%f,%f,%f)", &r.x, &r.y, &r.width,
                &r.height);
    return r;
}

// Counts pixels inside a world rect (y up) of a picture (rows down) that pass a test.
template <typename Test>
int Count(const engine::PixelImage& image, const engine::Rect& r, const Test& test) {
    int n = 0;
    for (int y = int(r.y); y < int(r.y + r.height); ++y) {
        for (int x = int(r.x); x < int(r.x + r.width); ++x) {
            // The world counts rows from the bottom and the picture from the top: with a height of
            // 960, y 0 is row 959.
            const int row = image.height - 1 - y;
            // A rectangle may reach past the picture's edge; those pixels are not counted.
            if (x < 0 || row < 0 || x >= image.width || row >= image.height)
                continue;
            n += test(image.At(x, row));
        }
    }
    return n;
}

TEST_F(ScriptBinaryTest, HeadlessScreenshotShowsShapesTextAndEmoji) {
    const std::string shot = dir + "/check.png";
    const RunResult r = RunScript("seed 1\nscene RenderCheck\nwait 0.2\nshot " + shot +
                                  "\nprint Canvas/Title\nprint Canvas/Board/Card0/Face\n"
                                  "print Canvas/Board/Card5/Face\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    engine::PixelImage image;
    std::string error;
    ASSERT_TRUE(engine::LoadPng(shot, &image, &error)) << error;
    ASSERT_EQ(image.width, 540);
    ASSERT_EQ(image.height, 960);

    // A set keeps each colour once, so flat fills add little and a high count needs gradients and
    // smooth edges.
    std::set<uint32_t> colours(image.pixels.begin(), image.pixels.end());
    EXPECT_GT(colours.size(), 3000u) << "gradients, emoji and anti-aliased text";

    using engine::RedOf, engine::GreenOf, engine::BlueOf;
    const engine::Rect title = RectOf(r.out, "Canvas/Title");
    ASSERT_GT(title.width, 0) << r.out;
    // The limits are loose bounds for a dark colour, so that the blended pixels close to it count
    // as well.
    const int ink = Count(image, title, [](uint32_t p) {
        return RedOf(p) < 90 && GreenOf(p) < 80 && BlueOf(p) < 110;
    });
    const int outline = Count(image, title, [](uint32_t p) {
        return RedOf(p) > 245 && GreenOf(p) > 245 && BlueOf(p) > 245;
    });
    EXPECT_GT(ink, 1500) << "dark letters in the title's rectangle";
    EXPECT_GT(outline, 500) << "their white outline";

    const engine::Rect apple = RectOf(r.out, "Canvas/Board/Card0/Face");
    ASSERT_GT(apple.width, 0) << r.out;
    const int red = Count(image, apple, [](uint32_t p) {
        return RedOf(p) > 170 && GreenOf(p) < 90 && BlueOf(p) < 90;
    });
    // A fifth of the rectangle is enough, as the picture does not fill it: 100 by 50 pixels need
    // more than 1000 red ones.
    EXPECT_GT(red, int(apple.width * apple.height * 0.2f)) << "the apple emoji is red";
    const engine::Rect heart = RectOf(r.out, "Canvas/Board/Card5/Face");
    const int heartRed = Count(image, heart, [](uint32_t p) {
        return RedOf(p) > 170 && GreenOf(p) < 90 && BlueOf(p) < 90;
    });
    // If the card was not printed, both sides are 0 and the comparison fails.
    EXPECT_GT(heartRed, int(heart.width * heart.height * 0.2f)) << "a two-code-point emoji draws";
}

TEST_F(ScriptBinaryTest, AHeadlessRunRepeatsExactly) {
    const std::string script =
        "seed 3\nscene Demo\nwait 0.75\nprint Stage/Box1\nwait 0.4\n"
        "print Stage/Box2\n";
    // The same script runs twice with the same seed; the printed positions in the middle of the
    // movement would differ if real time had a part in them.
    const RunResult a = RunScript(script);
    const RunResult b = RunScript(script);
    ASSERT_EQ(a.exitCode, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
    // Two empty outputs would also be equal, so the expected line must be there.
    EXPECT_NE(a.out.find("Stage/Box1 rect="), std::string::npos);
}

}  // namespace
