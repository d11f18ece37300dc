/*
 * Writes small source trees into a temporary directory and checks which includes break the layer
 * order of a table. The fixture starts from a tree that keeps the order; a test then replaces or
 * adds files, runs the check over the directory and compares the findings as text. The last test
 * needs no files: it covers how a table is parsed and how a path is mapped to its folder.
 */
#include "layers/layers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/temp_dir.h"

namespace {

// A small source tree under the layers of its own table: core at the bottom, then the peers
// screen_a and screen_b, then app.
class LayersTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // Each line is one layer, counted from 1 at the bottom, and folders on the same line are
        // peers. Here engine/core is layer 1, engine/ui 2, the two screens 3 and app 4, the
        // numbers the expected messages use. A # starts a comment, also after a name.
        ASSERT_TRUE(
            layers::ParseTable("# bottom first\n"
                               "engine/core\n"
                               "engine/ui   # the widgets\n"
                               "screen_a screen_b\n"
                               "app\n",
                               &table, &error))
            << error;
        Write("engine/core/clock.h", "#pragma once\n#include <vector>\n");
        Write("engine/ui/text.h", "#include \"engine/core/clock.h\"\n");
        // "view_parts.h" names no folder of the table, so it has to pass, like the library headers
        // in the other files.
        Write("screen_a/view.h", "#include \"engine/ui/text.h\"\n#include \"view_parts.h\"\n");
        Write("screen_b/popup.h", "#include <engine/core/clock.h>\n#include <nlohmann/json.hpp>\n");
        Write("app/main.cpp",
              "#include \"screen_a/view.h\"\n#include \"screen_b/popup.h\"\n#include <SDL.h>\n");
    }
    void Write(const std::string& path, const std::string& text) {
        // The paths are nested, so the folders must exist before the file is written.
        std::filesystem::create_directories(std::filesystem::path(dir.File(path)).parent_path());
        dir.Write(path, text);
    }
    // Reads the directory at the time of the call, so it sees whatever a test has written up to
    // then.
    std::vector<layers::Finding> Check() const { return layers::Check(dir.Path(), table); }

    tests::TempDir dir;
    layers::Table table;
};

TEST_F(LayersTest, IncludesDownTheLayersAndOfOtherTreesPass) {
    EXPECT_EQ(layers::Describe(Check()), "");
}

TEST_F(LayersTest, AnIncludeUpOrSidewaysIsNamedByFileAndLine) {
    struct Case {
        std::string file;
        std::string text;
        std::string expected;
    };
    // Between them the cases show that angle brackets count like quotes, that spaces around the #
    // do not hide an include, and that comment lines count towards the line number.
    const std::vector<Case> cases = {
        {"engine/core/clock.h", "#pragma once\n#include \"engine/ui/text.h\"\n",
         "engine/core/clock.h:2: includes \"engine/ui/text.h\", which points up: engine/core is "
         "on layer 1, engine/ui on layer 2\n"},
        {"screen_b/popup.h", "#include <app/main.cpp>\n",
         "screen_b/popup.h:1: includes \"app/main.cpp\", which points up: screen_b is on layer 3, "
         "app on layer 4\n"},
        {"screen_b/popup.h", "// the view\n  #  include \"screen_a/view.h\"\n",
         "screen_b/popup.h:2: includes \"screen_a/view.h\", which points sideways: the folders of "
         "layer 3 (screen_a screen_b) include none of each other\n"},
    };
    for (const Case& c : cases) {
        // Writes the starting tree again, or one case's include would stay for the next: the first
        // case leaves clock.h pointing up.
        SetUp();
        Write(c.file, c.text);
        const std::vector<layers::Finding> findings = Check();
        ASSERT_FALSE(findings.empty()) << c.file;
        // An include up closes a cycle with an include down; the cycle comes after.
        EXPECT_EQ(layers::Describe({findings.front()}), c.expected);
    }
}

TEST_F(LayersTest, AFolderInNoLayerFailsOnce) {
    // Each unknown folder is reported once and without a line number: tools at a.cpp and not again
    // at b.cpp, engine/audio at app/sound.cpp, which includes it, and not again at its own
    // mixer.h.
    Write("tools/a.cpp", "#include \"engine/core/clock.h\"\n");
    Write("tools/b.cpp", "");
    Write("engine/audio/mixer.h", "");
    Write("app/sound.cpp", "#include \"engine/audio/mixer.h\"\n");
    EXPECT_EQ(layers::Describe(Check()),
              "app/sound.cpp: the folder engine/audio is in no layer\n"
              "tools/a.cpp: the folder tools is in no layer\n");
}

TEST_F(LayersTest, FoldersThatIncludeOneAnotherAreReportedAsACycle) {
    // This one include closes the ring, as view.h already includes engine/ui and text.h includes
    // engine/core.
    Write("engine/core/clock.h", "#include \"screen_a/view.h\"\n");
    const std::vector<layers::Finding> findings = Check();
    ASSERT_FALSE(findings.empty());
    // The cycle is the last finding, after the one for the include that points up.
    EXPECT_EQ(findings.back().what,
              "the folders form a cycle: engine/core -> screen_a (engine/core/clock.h:1) "
              "screen_a -> engine/ui (screen_a/view.h:1) engine/ui -> engine/core "
              "(engine/ui/text.h:1)");
}

TEST(LayersTableTest, FoldersSplitOnlyWhereTheTableSplitsThem) {
    layers::Table table;
    std::string error;
    // Only engine is split here, because the table names two folders inside it; platform and app
    // are single names, so deeper paths still belong to them.
    ASSERT_TRUE(layers::ParseTable("engine/core engine/backend\nplatform\napp\n", &table, &error));
    EXPECT_EQ(layers::FolderOf(table, "engine/core/object.h"), "engine/core");
    EXPECT_EQ(layers::FolderOf(table, "engine/backend/sdl/sdl_png.cpp"), "engine/backend");
    EXPECT_EQ(layers::FolderOf(table, "platform/web/browser/page.cpp"), "platform");
    EXPECT_EQ(layers::FolderOf(table, "app/web/test_hook.cpp"), "app");
    // A file under engine but in neither named folder maps to "engine", and one at the root to an
    // empty name.
    EXPECT_EQ(layers::FolderOf(table, "engine/demo.h"), "engine");
    EXPECT_EQ(layers::FolderOf(table, "CMakeLists.txt"), "");

    // A name may stand only once, even on different layers, and a table of nothing but comments
    // and blank lines is refused.
    EXPECT_FALSE(layers::ParseTable("app\nplatform app\n", &table, &error));
    EXPECT_EQ(error, "\"app\" is named twice");
    EXPECT_FALSE(layers::ParseTable("# nothing\n\n", &table, &error));
}

}  // namespace
