#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/logger.h"
#include "platform/fake/fake_preferences.h"
#include "platform/web/fake_browser.h"
#include "platform/web/mirrored_preferences.h"

namespace platform {
namespace {

using Entry = Preferences::Entry;
constexpr const char* kGeneration = MirroredPreferences::kGenerationKey;

std::vector<Entry> Mirrored(const FakeBrowser& browser) {
    std::vector<Entry> entries;
    EXPECT_TRUE(browser.mirror && MirroredPreferences::Decode(*browser.mirror, entries));
    return entries;
}

const Entry* Find(const std::vector<Entry>& entries, const std::string& key) {
    for (const Entry& e : entries) {
        if (e.key == key)
            return &e;
    }
    return nullptr;
}

// A page's copy with the given values at a generation.
std::string MirrorOf(int generation, const std::string& level) {
    FakePreferences store;
    store.SetInt(kGeneration, generation);
    store.SetString("level", level);
    return MirroredPreferences::Encode(store.AllEntries());
}

class QuietLog : public ::testing::Test {
protected:
    void SetUp() override { engine::Logger::SetStderr(false); }
    void TearDown() override { engine::Logger::SetStderr(true); }
};

using PageMirror = QuietLog;

// Each whole commit numbers itself in the same commit and leaves the whole store on the page;
// the writes inside a group reach the page once, with the group.
TEST_F(PageMirror, EachWholeCommitLeavesTheStoreOnThePageNumbered) {
    FakePreferences inner;
    FakeBrowser browser;
    MirroredPreferences store(inner, browser);
    EXPECT_EQ(store.Generation(), 0);
    EXPECT_FALSE(browser.mirror);

    store.SetInt("level", 3);
    EXPECT_EQ(inner.commits.back(), (std::vector<std::string>{"level", kGeneration}));
    EXPECT_EQ(Find(Mirrored(browser), kGeneration)->intValue, 1);
    EXPECT_EQ(Find(Mirrored(browser), "level")->intValue, 3);
    {
        WriteGroup group(store);
        store.SetFloat("volume", 0.25f);
        {
            WriteGroup nested(store);
            store.SetString("name", "Ann");
        }
        EXPECT_EQ(browser.mirrorWrites, 1) << "nothing reaches the page inside a group";
    }
    EXPECT_EQ(browser.mirrorWrites, 2);
    EXPECT_EQ(inner.commits.back(), (std::vector<std::string>{"volume", "name", kGeneration}));
    EXPECT_EQ(store.Generation(), 2);
    const std::vector<Entry> copy = Mirrored(browser);
    ASSERT_EQ(copy.size(), 4u);
    EXPECT_EQ(Find(copy, "volume")->floatValue, 0.25);
    EXPECT_EQ(Find(copy, "name")->stringValue, "Ann");

    // A reset keeps counting: its copy is newer than every copy before it.
    store.RemoveAll();
    EXPECT_EQ(store.Generation(), 3);
    EXPECT_EQ(Mirrored(browser).size(), 1u);
    EXPECT_EQ(inner.GetInt(kGeneration), 3);
}

// At start the newer copy wins: a page's copy ahead of the files is written back into the store
// in one commit; one behind them, or one that cannot be read, changes nothing.
TEST_F(PageMirror, AtStartTheNewerCopyWins) {
    struct Case {
        const char* what;
        int filesGeneration;
        std::string mirror;
        bool restored;
        std::string level;
        bool mirrorKept;
    };
    const std::string valid = MirrorOf(5, "from the page");
    const Case cases[] = {
        {"page ahead", 4, valid, true, "from the page", true},
        {"page ahead of files from before generations", 0, valid, true, "from the page", true},
        {"same generation", 5, valid, false, "from the files", true},
        {"files ahead", 6, valid, false, "from the files", true},
        {"no page copy", 4, "", false, "from the files", false},
        {"not a copy", 4, "garbage", false, "from the files", false},
        {"cut short", 4, valid.substr(0, valid.size() - 3), false, "from the files", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakePreferences inner;
        if (c.filesGeneration > 0)
            inner.SetInt(kGeneration, c.filesGeneration);
        inner.SetString("level", "from the files");
        inner.SetInt("stale", 1);
        const size_t commitsBefore = inner.commits.size();
        FakeBrowser browser;
        if (!c.mirror.empty())
            browser.mirror = c.mirror;
        MirroredPreferences store(inner, browser);
        EXPECT_EQ(store.Restored(), c.restored);
        EXPECT_EQ(store.GetString("level"), c.level);
        EXPECT_EQ(store.HasKey("stale"), !c.restored) << "the copy replaces the store whole";
        EXPECT_EQ(inner.commits.size(), commitsBefore + (c.restored ? 1 : 0));
        EXPECT_EQ(store.Generation(), c.restored ? 5 : c.filesGeneration);
        EXPECT_EQ(browser.mirror.has_value(), c.mirrorKept);
        // The next commit is newer than the copy that won, and the page keeps it.
        store.SetInt("next", 1);
        EXPECT_EQ(store.Generation(), (c.restored ? 5 : c.filesGeneration) + 1);
        EXPECT_EQ(Find(Mirrored(browser), kGeneration)->intValue, store.Generation());
    }
}

// Every byte of a string and every type comes back from the page's copy; any cut of it is refused.
TEST_F(PageMirror, TheCopyKeepsEveryValueAndRefusesACutOne) {
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes.push_back(char(b));
    FakePreferences store;
    store.SetString(std::string("key\0with nul", 12), bytes);
    store.SetInt("negative", -2147483647 - 1);
    store.SetFloat("float", 1.0f / 3.0f);
    store.SetString("empty", "");
    const std::string copy = MirroredPreferences::Encode(store.AllEntries());

    FakePreferences restored;
    FakeBrowser browser;
    // The generation rides along like any value; here it is what makes the copy newer.
    store.SetInt(kGeneration, 1);
    browser.mirror = MirroredPreferences::Encode(store.AllEntries());
    MirroredPreferences back(restored, browser);
    ASSERT_TRUE(back.Restored());
    EXPECT_EQ(back.GetString(std::string("key\0with nul", 12)), bytes);
    EXPECT_EQ(back.GetInt("negative"), -2147483647 - 1);
    EXPECT_EQ(back.GetFloat("float"), 1.0f / 3.0f);
    EXPECT_TRUE(back.HasKey("empty"));

    std::vector<Entry> entries;
    for (size_t cut = 0; cut < copy.size(); ++cut)
        EXPECT_FALSE(MirroredPreferences::Decode(copy.substr(0, cut), entries)) << cut;
    EXPECT_FALSE(MirroredPreferences::Decode(copy + "x", entries));
    EXPECT_TRUE(MirroredPreferences::Decode(copy, entries));
    EXPECT_EQ(entries.size(), 4u);
}

// A page that cannot keep the copy, or a store too large for it, is kept by its files alone: no
// older copy is left to be mistaken for the store, and a later copy that fits is kept again.
TEST_F(PageMirror, AStoreThePageCannotCopyIsKeptByItsFilesAlone) {
    FakePreferences inner;
    FakeBrowser browser;
    MirroredPreferences store(inner, browser);
    store.SetInt("level", 1);
    ASSERT_TRUE(browser.mirror);

    browser.mirrorFull = true;
    store.SetInt("level", 2);
    EXPECT_FALSE(browser.mirror) << "the full page drops its older copy";
    EXPECT_EQ(inner.GetInt("level"), 2);
    browser.mirrorFull = false;

    store.SetString("big", std::string(MirroredPreferences::kMirrorLimit, 'x'));
    EXPECT_FALSE(browser.mirror) << "a copy over the bound is not kept";
    store.RemoveAll();
    ASSERT_TRUE(browser.mirror);
    EXPECT_EQ(Find(Mirrored(browser), kGeneration)->intValue, store.Generation());
}

// A store that keeps nothing (it runs in memory) neither takes the page's copy nor leaves one.
TEST_F(PageMirror, AStoreInMemoryLeavesThePagesCopyAlone) {
    class InMemory : public FakePreferences {
    public:
        StoreStatus Status() const override { return {StoreStart::NotSaved, "", "", "read-only"}; }
    } inner;
    FakeBrowser browser;
    browser.mirror = MirrorOf(9, "from the page");
    MirroredPreferences store(inner, browser);
    EXPECT_FALSE(store.Restored());
    store.SetString("level", "this run");
    EXPECT_EQ(browser.mirrorWrites, 0);
    EXPECT_EQ(Find(Mirrored(browser), "level")->stringValue, "from the page");
}

}  // namespace
}  // namespace platform
