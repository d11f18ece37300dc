#include <gtest/gtest.h>

#include <filesystem>

#include "engine/backend/null/test_driver.h"
#include "platform/temp_dir.h"
#include "platform/web/fake_browser.h"
#include "platform/web/web_platform.h"

namespace platform {
namespace {

// The web platform's store is the desktop's file, and the browser copies it after each commit.
TEST(WebPlatform, EachCommitOfTheStoreReachesTheBrowsersStorage) {
    tests::TempDir dir;
    FakeBrowser browser;
    {
        engine::TestDriver driver;
        WebPlatform web(driver.GetRuntime(), browser, dir.Path());
        web.Install(driver.GetRuntime());
        Preferences& store = *driver.GetRuntime().GetSystem<PlatformLink>().platform.preferences;
        EXPECT_EQ(store.Status().start, StoreStart::Opened);
        store.SetInt("level", 7);
        EXPECT_EQ(browser.flushes, 1);
        {
            WriteGroup group(store);
            store.SetInt("stars", 3);
            store.SetString("name", "Ann");
        }
        EXPECT_EQ(browser.flushes, 2);
        EXPECT_FALSE(std::filesystem::exists(dir.File("prefs.sqlite3-shm")));
    }
    engine::TestDriver driver;
    WebPlatform web(driver.GetRuntime(), browser, dir.Path());
    web.Install(driver.GetRuntime());
    Preferences& store = *driver.GetRuntime().GetSystem<PlatformLink>().platform.preferences;
    EXPECT_EQ(store.GetInt("level"), 7);
    EXPECT_EQ(store.GetInt("stars"), 3);
    EXPECT_EQ(store.GetString("name"), "Ann");
}

// The browser's copy of the files as it was at some moment: every file of the folder, taken while
// the store is open, as the page copies them.
void CopyFiles(const std::string& from, const std::string& to) {
    for (const auto& file : std::filesystem::directory_iterator(to))
        std::filesystem::remove_all(file.path());
    for (const auto& file : std::filesystem::directory_iterator(from))
        std::filesystem::copy(file.path(), std::filesystem::path(to) / file.path().filename());
}

Preferences& StoreOf(engine::TestDriver& driver) {
    return *driver.GetRuntime().GetSystem<PlatformLink>().platform.preferences;
}

// A reload that comes before the files of the last commits reach the browser's storage finds
// them on the page and writes them back into the store; once the files have them, the files win.
TEST(WebPlatform, AReloadBeforeTheFilesAreCopiedKeepsTheLastCommit) {
    tests::TempDir page, saved;
    FakeBrowser browser;
    {
        engine::TestDriver driver;
        WebPlatform web(driver.GetRuntime(), browser, page.Path());
        web.Install(driver.GetRuntime());
        StoreOf(driver).SetInt("level", 3);
        // The storage got the files up to here.
        CopyFiles(page.Path(), saved.Path());
        WriteGroup group(StoreOf(driver));
        StoreOf(driver).SetInt("level", 7);
        StoreOf(driver).SetString("name", "Ann");
    }
    const int flushes = browser.flushes;
    {
        // The reload: the page's folder is what the storage had.
        engine::TestDriver driver;
        WebPlatform web(driver.GetRuntime(), browser, saved.Path());
        web.Install(driver.GetRuntime());
        EXPECT_EQ(StoreOf(driver).GetInt("level"), 7);
        EXPECT_EQ(StoreOf(driver).GetString("name"), "Ann");
        EXPECT_EQ(browser.flushes, flushes + 1) << "the files get what the page had";
        // The page cannot keep copies any more; the files get this one in time.
        browser.mirrorFull = true;
        StoreOf(driver).SetInt("level", 8);
    }
    engine::TestDriver driver;
    WebPlatform web(driver.GetRuntime(), browser, saved.Path());
    web.Install(driver.GetRuntime());
    EXPECT_EQ(StoreOf(driver).GetInt("level"), 8);
}

}  // namespace
}  // namespace platform
