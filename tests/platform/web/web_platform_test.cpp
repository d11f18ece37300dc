/*
 * Checks the web layer, from the store's flushes up to the page's frame loop, against a fake
 * browser. The tests set answers on the fake, such as insets, pixel ratio or network state, drive
 * the class under test, then read what reached the browser or the game. The frame-loop test moves
 * its own backend's clock by hand, so a hundred seconds pass without waiting. Wrappers refer to
 * the store, driver or browser they are built on, so those are declared first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/display_service.h"
#include "engine/backend/backend.h"
#include "engine/backend/null/test_driver.h"
#include "engine/core/logger.h"
#include "engine/render/viewport.h"
#include "platform/fake/fake_preferences.h"
#include "platform/web/fake_browser.h"
#include "platform/web/flushed_preferences.h"
#include "platform/web/web_device.h"
#include "platform/web/web_page.h"

namespace platform {
namespace {

// Every commit the desktop store makes durable is flushed, and nothing else is: a flush inside a
// group would keep half of its writes.
TEST(FlushedPreferences, EachCommitIsFlushedOnceItIsWhole) {
    FakePreferences inner;
    // Holds, for each flush, how many commits the inner store had at that moment, which tells a
    // flush after its commit from one before it.
    std::vector<size_t> commitsAtFlush;
    FlushedPreferences store(inner, [&] { commitsAtFlush.push_back(inner.commits.size()); });
    store.SetInt("a", 1);
    store.SetFloat("b", 2);
    store.SetString("c", "three");
    {
        WriteGroup outer(store);
        store.SetInt("d", 4);
        {
            // Hides the store named inner until this scope ends. Closing this nested group neither
            // commits nor flushes, because the outer one is still open.
            WriteGroup inner(store);
            store.SetInt("e", 5);
        }
        store.SetString("f", "six");
        EXPECT_EQ(commitsAtFlush.size(), 3u) << "nothing flushed inside the group";
    }
    // Save adds no commit but still flushes, which is why the count 4 comes twice below.
    store.Save();
    EXPECT_EQ(inner.saves, 1);
    ASSERT_EQ(inner.commits.size(), 4u);
    EXPECT_EQ(inner.commits[3], (std::vector<std::string>{"d", "e", "f"}));
    // Each flush comes after its commit: the store's files hold it when they are copied.
    EXPECT_EQ(commitsAtFlush, (std::vector<size_t>{1, 2, 3, 4, 4}));
    EXPECT_EQ(store.GetInt("a"), 1);
    EXPECT_EQ(store.GetString("f"), "six");
    EXPECT_EQ(store.AllEntries().size(), 6u);

    // A reset inside a group flushes once, with the group.
    {
        WriteGroup reset(store);
        store.RemoveAll();
        EXPECT_EQ(commitsAtFlush.size(), 5u);
    }
    EXPECT_EQ(commitsAtFlush.size(), 6u);
    EXPECT_TRUE(store.AllEntries().empty());
}

// The page's safe area (CSS pixels from each edge) in the game's pixels, origin bottom-left, as
// the desktop's --safe-area gives it.
TEST(WebDevice, TheSafeAreaIsThePagesInTheGamesPixels) {
    struct Case {
        const char* what;
        int canvasWidth, canvasHeight;
        float ratio;
        CssInsets insets;
        PixelRect expected;
    };
    // In the 3x notch row the bottom inset gives y = 34 x 3 = 102, and the height is 2532 - 47 x 3
    // - 102 = 2289. Insets that leave no height, as 400 + 400 on 600, give the whole screen.
    const Case cases[] = {
        {"no insets", 1170, 2532, 3, {}, {0, 0, 1170, 2532}},
        {"a notch and a home bar at 3x", 1170, 2532, 3, {47, 0, 34, 0}, {0, 102, 1170, 2289}},
        {"at 2x", 780, 1688, 2, {47, 0, 34, 0}, {0, 68, 780, 1526}},
        // Landscape: the game is a portrait strip in the middle; the side insets fall in the bars.
        {"landscape, insets in the bars", 2532, 1170, 3, {0, 47, 21, 47}, {0, 63, 658, 1107}},
        {"insets larger than the screen", 300, 600, 1, {400, 0, 400, 0}, {0, 0, 300, 600}},
    };
    for (const Case& c : cases) {
        engine::TestDriver driver;
        engine::Runtime& rt = driver.GetRuntime();
        // The runtime gets the size of the game's part, not of the canvas. On 2532 x 1170 that
        // strip is about 658 wide, with bars of about 937 on each side, so a side inset of 47 x 3
        // = 141 never reaches it.
        const engine::Viewport game = engine::FitPortrait(c.canvasWidth, c.canvasHeight);
        rt.SetScreenSize({float(game.width), float(game.height)});
        FakeBrowser browser;
        browser.canvasWidth = c.canvasWidth;
        browser.canvasHeight = c.canvasHeight;
        browser.ratio = c.ratio;
        browser.insets = c.insets;
        WebDevice device(rt, browser);
        const PixelRect got = device.SafeArea();
        EXPECT_NEAR(got.x, c.expected.x, 0.5f) << c.what;
        EXPECT_NEAR(got.y, c.expected.y, 0.5f) << c.what;
        EXPECT_NEAR(got.width, c.expected.width, 0.5f) << c.what;
        EXPECT_NEAR(got.height, c.expected.height, 0.5f) << c.what;
        EXPECT_TRUE(device.Cutouts().empty());
    }
}

TEST(WebDevice, TheGameReadsTheNotchFromThePage) {
    // The game's own notch logic, fed by the page: the top inset becomes the room it leaves.
    engine::TestDriver driver;
    engine::Runtime& rt = driver.GetRuntime();
    rt.SetScreenSize({1170, 2532});
    FakeBrowser browser;
    browser.insets = {47, 0, 0, 0};
    WebDevice device(rt, browser);
    game::DisplayService display(rt, device);
    // The fake's default ratio is 3, so the inset is 47 x 3 = 141. The device counts y from the
    // bottom, but here the top inset appears as y: this service counts from the top.
    const PixelRect safe = display.SafeArea();
    EXPECT_NEAR(safe.y, 141, 0.5f);
    EXPECT_NEAR(safe.height, 2532 - 141, 0.5f);
}

TEST(WebDevice, AddressesOpenInANewTabAndTheRestAsksTheBrowser) {
    engine::TestDriver driver;
    FakeBrowser browser;
    WebDevice device(driver.GetRuntime(), browser);
    engine::Logger::SetStderr(false);
    // The scheme alone does not decide: the last address is https, but the space in its host keeps
    // it from opening a tab.
    for (const char* url : {"https://example.org/terms", "mailto:help@example.org",
                            "javascript:alert(1)", "file:///etc/passwd", "https://a b"})
        device.OpenUrl(url);
    engine::Logger::SetStderr(true);
    EXPECT_EQ(browser.tabs,
              (std::vector<std::string>{"https://example.org/terms", "mailto:help@example.org"}));
    browser.online = false;
    EXPECT_FALSE(device.IsNetworkReachable());
    browser.touch = false;
    EXPECT_FALSE(device.IsMobile());
    browser.touch = true;
    EXPECT_TRUE(device.IsMobile()) << "a phone's browser vibrates";
    device.Quit();
    EXPECT_FALSE(driver.GetRuntime().QuitRequested()) << "a page cannot close its tab";

    WebHaptics haptics(browser);
    haptics.Vibrate(40);
    haptics.Vibrate(0);
    EXPECT_EQ(browser.vibrations, (std::vector<int>{40}));
}

// A browser's side of the loop: called back once per display frame.
class PageBackend : public engine::Backend {
public:
    double now = 0;
    int presented = 0;
    double Now() override { return now; }
    bool PumpEvents(engine::Runtime&) override { return true; }
    void Present(engine::Runtime&) override { presented++; }
    void WaitForEvent(double) override { ADD_FAILURE() << "the page's loop waited"; }
};

// The flag is written after the wait, so it must outlive the routine.
engine::Routine After(double seconds, bool* done) {
    co_await engine::Seconds(seconds);
    *done = true;
}

TEST(WebPage, AHiddenPageStopsTheGameAndItsSoundAndLosesNoTime) {
    engine::TestDriver driver;
    engine::Runtime& rt = driver.GetRuntime();
    rt.RegisterScene("Still", [](engine::Runtime&) {});
    ASSERT_TRUE(driver.Boot("Still"));
    bool done = false;
    rt.Routines().Start(nullptr, After(3.0, &done));
    FakeBrowser browser;
    PageBackend backend;
    engine::FrameLoop loop(rt, backend);
    std::vector<bool> sound;
    int escapes = 0;
    WebPage page(browser, loop,
                 {[&](bool paused) { sound.push_back(paused); }, [&] { escapes++; }});
    auto frames = [&](double seconds) {
        // The end is fixed before the first step, so a call with 1/60 runs exactly one frame. A
        // failed assertion leaves only this lambda, not the test.
        for (const double end = backend.now + seconds; backend.now < end;) {
            backend.now += 1.0 / 60.0;
            ASSERT_TRUE(page.Frame());
        }
    };
    frames(1.0);
    page.SetHidden(true);
    // Hiding a hidden page changes nothing: one flush here, and a single pause in the sound list
    // below.
    page.SetHidden(true);
    EXPECT_EQ(browser.flushes, 1) << "what was written is kept before the page may go";
    const int presented = backend.presented;
    frames(100.0);
    EXPECT_EQ(backend.presented, presented) << "no frame while hidden";
    EXPECT_FALSE(done);
    page.SetHidden(false);
    EXPECT_EQ(sound, (std::vector<bool>{true, false}));
    // Game time reaches about 1.0 + 1.5 = 2.5 of the 3 seconds; the 0.6 after it makes about 3.1,
    // which leaves room for whole frames.
    frames(1.5);
    EXPECT_FALSE(done) << "the time away did not count";
    frames(0.6);
    EXPECT_TRUE(done);

    // Back presses reach the game as Escape; while hidden they wait.
    browser.backPresses = 2;
    // One frame takes every waiting press, so both arrive together.
    frames(1.0 / 60.0);
    EXPECT_EQ(escapes, 2);
    page.SetHidden(true);
    browser.backPresses = 1;
    frames(1.0 / 60.0);
    EXPECT_EQ(escapes, 2);
    page.SetHidden(false);
    frames(1.0 / 60.0);
    EXPECT_EQ(escapes, 3);
}

}  // namespace
}  // namespace platform
