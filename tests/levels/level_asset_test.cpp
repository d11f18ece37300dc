/*
 * Checks reading, copying and writing of levels, whose cards form a graph where several nodes may
 * list the same one. ParseLevelJson works on text and LoadLevelFile on a path; both give a level
 * or a list of errors that begin with the name passed in. WriteLevelJson and SaveLevelFile go the
 * other way, and their output is read back here. Many tests start from the kSharedSix text, and
 * the broken levels are made from it by small replacements.
 */
#include "levels/level_asset.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/named_pipe.h"
#include "platform/temp_dir.h"

namespace game {
namespace {

std::string Fixture(const std::string& name) {
    return std::string(TILETRAY_TEST_DIR) + "/fixtures/levels/" + name;
}

// The shared_six fixture: node 1 lies under nodes 3 and 4, node 5 is the only free card.
const char* kSharedSix = R"({
  "rect": {"x": -100, "y": 0, "width": 200, "height": 110},
  "root": [5],
  "nodes": [
    {"id": 0, "position": [-100, 0], "parentCount": 1, "children": []},
    {"id": 1, "position": [0, 0], "parentCount": 2, "children": []},
    {"id": 2, "position": [100, 0], "parentCount": 1, "children": []},
    {"id": 3, "position": [-50, 55], "parentCount": 1, "children": [0, 1]},
    {"id": 4, "position": [50, 55], "parentCount": 1, "children": [1, 2]},
    {"id": 5, "position": [0, 110], "parentCount": 0, "children": [3, 4]}
  ]
})";

// Only the first match is replaced, so `from` must be long enough to hit the intended place. If it
// is missing, the test is marked as failed and the text comes back unchanged, which keeps a
// changed fixture from quietly turning a case into a valid level.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

TEST(LevelAssetTest, ReadsTheGraphWithSharedNodes) {
    LevelLoadResult result = ParseLevelJson(kSharedSix, "six");
    ASSERT_TRUE(result.errors.empty()) << result.errors.front();
    const LevelAsset& level = *result.level;
    // An ASSERT, because the checks below index up to node 5 and must not run on a shorter list.
    ASSERT_EQ(level.Nodes.size(), 6u);
    EXPECT_EQ(level.rect, (LevelRect{-100, 0, 200, 110}));
    ASSERT_EQ(level.Root.Childrens.size(), 1u);
    EXPECT_EQ(level.Root.Childrens[0], level.Nodes[5]);
    // These compare references, not contents: nodes 3 and 4 must both point to the one node 1, or
    // taking a card would lower the covering count of one copy and not the other.
    EXPECT_EQ(level.Nodes[3]->Childrens[1], level.Nodes[4]->Childrens[0]);
    EXPECT_EQ(level.Nodes[3]->Childrens[1], level.Nodes[1]);
    EXPECT_EQ(level.Nodes[1]->ParentCount, 2);
    EXPECT_EQ(level.Nodes[4]->Position, (LevelPoint{50, 55}));
}

TEST(LevelAssetTest, CloneAndCopyKeepSharingAndShareNothingWithTheOriginal) {
    LevelAsset level = *ParseLevelJson(kSharedSix, "six").level;
    // The loop variable is a copy of the list's element, so the result of Clone() also passes
    // through the copy constructor here. It has to be a copy anyway, since the body changes it.
    for (LevelAsset copy : {level.Clone(), LevelAsset(level)}) {
        ASSERT_EQ(copy.Nodes.size(), 6u);
        for (size_t i = 0; i < 6; ++i)
            EXPECT_NE(copy.Nodes[i], level.Nodes[i]);
        // New nodes alone are not enough: the root and the child lists must point into the copy's
        // own Nodes. A link still leading to the original would let play on the copy change the
        // stored level.
        EXPECT_EQ(copy.Root.Childrens[0], copy.Nodes[5]);
        EXPECT_EQ(copy.Nodes[3]->Childrens[1], copy.Nodes[4]->Childrens[0]);
        EXPECT_EQ(copy.Nodes[3]->Childrens[1], copy.Nodes[1]);
        // Playing the copy leaves the stored level alone.
        copy.Nodes[1]->ParentCount = 0;
        copy.Root.Childrens.clear();
        EXPECT_EQ(level.Nodes[1]->ParentCount, 2);
        EXPECT_EQ(level.Root.Childrens.size(), 1u);
    }
    // Assignment is a separate path from construction and has to keep the sharing too.
    LevelAsset assigned;
    assigned = level;
    EXPECT_EQ(assigned.Nodes[3]->Childrens[1], assigned.Nodes[4]->Childrens[0]);
}

TEST(LevelAssetTest, WriteThenReadGivesTheSameLevel) {
    LevelAsset level = *ParseLevelJson(kSharedSix, "six").level;
    LevelLoadResult again = ParseLevelJson(WriteLevelJson(level), "written");
    ASSERT_TRUE(again.errors.empty()) << again.errors.front();
    const LevelAsset& read = *again.level;
    EXPECT_EQ(read.rect, level.rect);
    // Sizes are asserted before each indexed loop, so a lost node or child ends the test instead
    // of reading past the end.
    ASSERT_EQ(read.Nodes.size(), level.Nodes.size());
    for (size_t i = 0; i < read.Nodes.size(); ++i) {
        EXPECT_EQ(read.Nodes[i]->Position, level.Nodes[i]->Position);
        EXPECT_EQ(read.Nodes[i]->ParentCount, level.Nodes[i]->ParentCount);
        ASSERT_EQ(read.Nodes[i]->Childrens.size(), level.Nodes[i]->Childrens.size());
        for (size_t c = 0; c < read.Nodes[i]->Childrens.size(); ++c) {
            // Children are compared by id, as the two levels hold different node objects.
            EXPECT_EQ(read.Nodes[i]->Childrens[c]->Id, level.Nodes[i]->Childrens[c]->Id);
        }
    }
    // The text holds only ids, so the reader has to join equal ids to one node again; comparing
    // ids alone would not notice two separate copies of node 1.
    EXPECT_EQ(read.Nodes[3]->Childrens[1], read.Nodes[4]->Childrens[0]);
}

TEST(LevelAssetTest, RefusesEveryBrokenRuleNamingNodeAndRule) {
    struct Case {
        const char* rule;
        std::string text;
        const char* message;
    };
    const std::string six = kSharedSix;
    // The leading comma and line break belong to the match: removing them with the node leaves
    // valid JSON with five cards, so the count rule is reached and not a syntax error. The spacing
    // must stay the same as in kSharedSix.
    const std::string lastNode = R"(,
    {"id": 5, "position": [0, 110], "parentCount": 0, "children": [3, 4]})";
    // One edit may break several rules. An empty root leaves node 5 free but unlisted and also
    // makes node 3 unreachable, so two cases share that text and look for different messages. With
    // "[2]" node 4 no longer lists node 1, which leaves node 3 as its one cover against a stated
    // count of 2.
    const Case cases[] = {
        {"malformed JSON", Replace(six, "\"root\": [5],", "\"root\": [5]"), "malformed JSON"},
        {"not an object", "[1, 2, 3]", "not a JSON object"},
        {"rect missing",
         Replace(six, R"("rect": {"x": -100, "y": 0, "width": 200, "height": 110},)", ""),
         "rect: missing"},
        {"rect without height", Replace(six, R"(, "height": 110)", ""), "rect: needs numbers"},
        {"root missing", Replace(six, R"("root": [5],)", ""), "root: needs a list"},
        {"node without position", Replace(six, R"("position": [50, 55], )", ""),
         "node 4: needs a position"},
        {"not a multiple of 3", Replace(six, lastNode, ""), "5 cards is not a multiple of 3"},
        {"id differs from index", Replace(six, R"("id": 2,)", R"("id": 7,)"),
         "node 2: id 7 differs from its index"},
        {"child does not exist", Replace(six, "[1, 2]", "[1, 9]"),
         "node 4: lies on node 9, which does not exist"},
        {"root node does not exist", Replace(six, R"("root": [5])", R"("root": [5, 6])"),
         "root: lists node 6, which does not exist"},
        {"drawn before what it lies on",
         Replace(six, R"("children": [0, 1])", R"("children": [0, 1, 4])"),
         "node 3: lies on node 4, which is drawn after it"},
        {"cycle",
         Replace(six, R"("parentCount": 1, "children": []},
    {"id": 1)",
                 R"("parentCount": 1, "children": [5]},
    {"id": 1)"),
         "lies in a cycle"},
        {"covering count", Replace(six, "[1, 2]", "[2]"),
         "node 1: covering count 2 but 1 node lists it"},
        {"listed twice", Replace(six, "[1, 2]", "[1, 1, 2]"), "node 4: lists node 1 twice"},
        {"root node covered", Replace(six, R"("root": [5])", R"("root": [5, 3])"),
         "node 3: in the root but covered by 1 node"},
        {"free node not in root", Replace(six, R"("root": [5])", R"("root": [])"),
         "node 5: nothing lies on it but it is not in the root"},
        {"unreachable", Replace(six, R"("root": [5])", R"("root": [])"),
         "node 3: not reachable from the root"},
        {"outside the rect", Replace(six, "[0, 110]", "[0, 400]"),
         "node 5: position lies outside the rect"},
        {"no cards",
         R"({"rect": {"x": 0, "y": 0, "width": 0, "height": 0}, "root": [], "nodes": []})",
         "the level has no cards"},
    };
    for (const Case& c : cases) {
        LevelLoadResult result = ParseLevelJson(c.text, "levels/007.json");
        EXPECT_FALSE(result.level.has_value()) << c.rule;
        // Any of the errors may carry the expected message, but each one has to begin with the
        // name given to the parser.
        bool found = false;
        for (const std::string& e : result.errors) {
            EXPECT_EQ(e.rfind("levels/007.json: ", 0), 0u) << e;
            found = found || e.find(c.message) != std::string::npos;
        }
        EXPECT_TRUE(found) << c.rule << ": no error says \"" << c.message << "\"; first: "
                           << (result.errors.empty() ? "(none)" : result.errors.front());
    }
}

TEST(LevelAssetTest, LoadsFixturesAndNamesTheFileOfABrokenOne) {
    for (const char* name : {"three_free.json", "shared_six.json", "two_rows_nine.json"}) {
        LevelLoadResult result = LoadLevelFile(Fixture(name));
        EXPECT_TRUE(result.level.has_value()) << name << ": " << result.errors.front();
    }
    const std::string broken = Fixture("broken_count.json");
    LevelLoadResult result = LoadLevelFile(broken);
    EXPECT_FALSE(result.level.has_value());
    // Unlike the cases above, this asks for exactly one error with its full text, so the fixture
    // must break the covering count and nothing else.
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_EQ(result.errors[0], broken + ": node 1: covering count 2 but 1 node lists it");

    LevelLoadResult missing = LoadLevelFile(Fixture("no_such_level.json"));
    ASSERT_EQ(missing.errors.size(), 1u);
    EXPECT_NE(missing.errors[0].find("no_such_level.json: cannot read"), std::string::npos);
}

TEST(LevelAssetTest, OnlyARegularFileWithinTheLimitIsRead) {
    tests::TempDir dir;
    // Opening a pipe that has no writer normally blocks, and /dev/zero never comes to an end, so
    // the loader has to look at the kind of file before reading. Otherwise this test would hang,
    // not fail.
    tests::NamedPipe pipe(dir.File("pipe.json"));
    ASSERT_TRUE(pipe.Ready());
    std::filesystem::create_directory(dir.File("folder.json"));
    // Sparse: the limit and one byte more, with no room taken on the disk.
    for (const size_t size : {kMaxLevelFileBytes, kMaxLevelFileBytes + 1}) {
        const std::string name = "big" + std::to_string(size) + ".json";
        // resize_file needs an existing file, so an empty one is written first. The bytes it adds
        // read as zeros, which is no JSON and explains the "malformed JSON" expected at the limit.
        dir.Write(name, "");
        std::filesystem::resize_file(dir.File(name), size);
    }
    struct Case {
        std::string path;
        const char* says;
    };
    // The two big files are named after their sizes in bytes: 16 x 1024 x 1024 is 16777216. These
    // names and the messages are written out, so a change of kMaxLevelFileBytes has to be carried
    // over here.
    const Case cases[] = {
        {dir.File("pipe.json"), "not a regular file but a named pipe"},
        {"/dev/zero", "not a regular file but a device"},
        {dir.File("folder.json"), "not a regular file but a directory"},
        {dir.File("big16777217.json"), "16777217 bytes, more than the 16 MiB allowed"},
        // Within the limit it is read, and found to be no level.
        {dir.File("big16777216.json"), "malformed JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const LevelLoadResult result = LoadLevelFile(c.path);
        EXPECT_FALSE(result.level.has_value());
        // A single error shows that a refused file is not parsed as well, which would add
        // complaints about its content.
        ASSERT_EQ(result.errors.size(), 1u);
        EXPECT_EQ(result.errors[0].rfind(c.path + ": ", 0), 0u) << result.errors[0];
        EXPECT_NE(result.errors[0].find(c.says), std::string::npos) << result.errors[0];
    }
}

TEST(LevelAssetTest, SaveWritesAFileThatLoadsBack) {
    LevelAsset level = *ParseLevelJson(kSharedSix, "six").level;
    const auto path = std::filesystem::temp_directory_path() / "tiletray_level_asset_test.json";
    ASSERT_TRUE(SaveLevelFile(level, path.string()));
    LevelLoadResult again = LoadLevelFile(path.string());
    // Removed before the result is asserted, so a failed load does not leave the file behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(again.level.has_value());
    EXPECT_EQ(again.level->Nodes.size(), 6u);
    std::string error;
    // The folder does not exist, so the save must return false and name the path in the error. The
    // error argument is optional, as the call above leaves it out.
    EXPECT_FALSE(SaveLevelFile(level, "/nonexistent-dir/x.json", &error));
    EXPECT_NE(error.find("/nonexistent-dir/x.json"), std::string::npos);
}

}  // namespace
}  // namespace game
