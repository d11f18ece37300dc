#include <gtest/gtest.h>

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

}  // namespace
}  // namespace platform
