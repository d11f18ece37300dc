/*
 * Tests the desktop platform code: parsing of pixel rectangles, screen and safe area, opening of
 * addresses, and timers. Device and timer are built on a runtime whose frames the test drives, so
 * what they do on a frame happens when the test advances it. The address tests start a real shell
 * script as the opener and read what it received from a file in a temporary directory. Warnings
 * are checked through the Logger's shared count, so each check compares with a count taken just
 * before the action.
 */
#include "platform/desktop/desktop_device.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "engine/backend/null/test_driver.h"
#include "engine/core/logger.h"
#include "platform/desktop/desktop_timer.h"
#include "platform/temp_dir.h"

namespace platform {
namespace {

using engine::Logger;
using engine::LogLevel;

TEST(PixelRectText, ParsesFourNumbersAndExplainsWhatIsWrong) {
    // The expected rect counts only when ok is true, and errorPart only when it is false.
    struct Case {
        const char* text;
        bool ok;
        PixelRect rect;
        const char* errorPart;
    };
    const Case cases[] = {
        {"0,80,1080,2200", true, {0, 80, 1080, 2200}, ""},
        {" 12.5 , 0,100 ,40 ", true, {12.5f, 0, 100, 40}, ""},
        {"0,80,1080", false, {}, "expected X,Y,W,H"},
        {"0,80,1080,2200,5", false, {}, "expected X,Y,W,H"},
        {"0,,1080,2200", false, {}, "\"\" is not a number"},
        {"0,8x,1080,2200", false, {}, "\"8x\" is not a number"},
        {"0,80,0,2200", false, {}, "W and H must be above 0"},
        {"-1,80,10,20", false, {}, "must not be negative"},
        {"0,0,inf,20", false, {}, "not a number"},
    };
    for (const Case& c : cases) {
        // Starts with values that no case expects, so a failed parse that still wrote to the
        // output would show.
        PixelRect rect{1, 2, 3, 4};
        std::string error;
        EXPECT_EQ(ParsePixelRect(c.text, rect, error), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(rect, c.rect) << c.text;
        } else {
            EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
            // The message has to quote the whole input as well as the reason, so that a user can
            // find the faulty option.
            EXPECT_NE(error.find(c.text), std::string::npos) << error;
            EXPECT_EQ(rect, (PixelRect{1, 2, 3, 4}));
        }
    }
    // Starts with a leftover entry to show that a successful parse replaces the list instead of
    // adding to it. An empty text is valid and gives an empty list.
    std::vector<PixelRect> list{{9, 9, 9, 9}};
    std::string error;
    ASSERT_TRUE(ParsePixelRectList("0,2300,400,100;680,2300,400,100", list, error));
    EXPECT_EQ(list, (std::vector<PixelRect>{{0, 2300, 400, 100}, {680, 2300, 400, 100}}));
    ASSERT_TRUE(ParsePixelRectList("", list, error));
    EXPECT_TRUE(list.empty());
    list = {{9, 9, 9, 9}};
    // One bad rectangle fails the whole text, even though the first one is well formed.
    EXPECT_FALSE(ParsePixelRectList("0,0,1,1;bad", list, error));
    EXPECT_EQ(list.size(), 1u);
}

TEST(DesktopDevice, ScreenAndSafeAreaFollowTheRuntimeAndTheOptions) {
    engine::TestDriver driver;
    driver.GetRuntime().SetScreenSize({720, 1280});
    // Without options the safe area is the whole screen. The size is changed after the device is
    // built, to show that it is read from the runtime at each call and not kept from the start.
    DesktopDevice plain(driver.GetRuntime());
    EXPECT_EQ(plain.SafeArea(), (PixelRect{0, 0, 720, 1280}));
    driver.GetRuntime().SetScreenSize({1080, 2340});
    EXPECT_EQ(plain.ScreenWidth(), 1080);
    EXPECT_EQ(plain.ScreenHeight(), 2340);
    EXPECT_EQ(plain.SafeArea(), (PixelRect{0, 0, 1080, 2340}));
    EXPECT_TRUE(plain.Cutouts().empty());
    EXPECT_FALSE(plain.IsMobile());

    DeviceOptions phone;
    // The safe area ends at 60 + 2180 = 2240, and the cutout spans 2260 to 2340, the edge of the
    // screen, so the two do not overlap.
    phone.safeArea = PixelRect{0, 60, 1080, 2180};
    phone.cutouts = {{440, 2260, 200, 80}};
    phone.offline = true;
    DesktopDevice notched(driver.GetRuntime(), phone);
    EXPECT_EQ(notched.SafeArea(), (PixelRect{0, 60, 1080, 2180}));
    EXPECT_EQ(notched.Cutouts(), phone.cutouts);
    EXPECT_FALSE(notched.IsNetworkReachable());

    const LocalDate today = notched.Today();
    // The date comes from the real clock, so only its plausible range can be checked.
    EXPECT_GE(today.year, 2024);
    EXPECT_TRUE(today.month >= 1 && today.month <= 12 && today.day >= 1 && today.day <= 31);
    // Quit just leaves a request with the runtime; the process and the test go on.
    notched.Quit();
    EXPECT_TRUE(driver.GetRuntime().QuitRequested());
}

TEST(DesktopDevice, OnlyWebAndMailAddressesAreOpened) {
    // The scheme may be in capitals, and shell characters such as $(id) are allowed, because the
    // opener gets the address as a plain argument.
    for (const char* ok : {"https://example.test/x?a=1&b=$(id)", "HTTP://example.test",
                           "mailto:help@example.test"}) {
        EXPECT_TRUE(DesktopDevice::IsOpenableUrl(ok)) << ok;
    }
    // These fail for different reasons: nothing after the scheme, a scheme other than web or mail,
    // a leading dash that a command would read as an option, a space or line break inside, and a
    // scheme that is not at the very start.
    for (const char* bad :
         {"", "https://", "file:///etc/passwd", "javascript:alert(1)", "--help",
          "https://example.test/a b", "https://example.test\n-x", "xhttps://example.test"}) {
        EXPECT_FALSE(DesktopDevice::IsOpenableUrl(bad)) << bad;
    }
}

class OpenUrlTest : public ::testing::Test {
protected:
    // An opener that records how many arguments it got and the first one, then exits with `code`.
    std::string MakeOpener(int code) {
        const std::string path = dir.File("opener");
        // The script writes the argument count on one line and the first argument on the next, so
        // a single address gives "1", a line break and the address. An address split at a space or
        // semicolon would change the count or the text.
        dir.Write("opener", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" + dir.File("seen") +
                                "\"\nexit " + std::to_string(code) + "\n");
        // The script is started as a program, so it needs execute permission.
        chmod(path.c_str(), 0755);
        return path;
    }
    // Runs frames until the opener has finished and its end was looked at.
    void WaitForOpener() {
        // Waits at most 200 x 10 ms = 2 s for the script's output file.
        for (int i = 0; i < 200 && !std::filesystem::exists(dir.File("seen")); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The shell creates the file before it has written to it and exited, so a short pause lets
        // the process end. The frames come after that, giving the device the chance to see the
        // exit status.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        driver.Advance(0.6);
    }

    tests::TempDir dir;
    engine::TestDriver driver;
};

TEST_F(OpenUrlTest, AddressReachesTheOpenerAsOneUntouchedArgument) {
    DeviceOptions options;
    options.urlOpener = MakeOpener(0);
    DesktopDevice device(driver.GetRuntime(), options);
    // If a shell ever read this address, the part after the semicolon would run touch and create
    // the file "pwned", and the backquotes would be replaced by the output of id.
    const std::string url =
        "https://example.test/p?q=1;touch${IFS}" + dir.File("pwned") + "&r=`id`";
    Logger::SetStderr(false);
    const int warnings = Logger::Count(LogLevel::Warning);
    device.OpenUrl(url);
    WaitForOpener();
    Logger::SetStderr(true);
    EXPECT_EQ(dir.Read("seen"), "1\n" + url + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir.File("pwned")));
    EXPECT_EQ(Logger::Count(LogLevel::Warning), warnings);
}

TEST_F(OpenUrlTest, RefusedAddressesAndFailingOpenersAreWarnedAbout) {
    DeviceOptions options;
    options.urlOpener = MakeOpener(3);
    DesktopDevice device(driver.GetRuntime(), options);
    Logger::SetStderr(false);
    int warnings = Logger::Count(LogLevel::Warning);
    device.OpenUrl("file:///etc/passwd");
    // A refused address is warned about within the call, before a frame has run.
    EXPECT_EQ(Logger::Count(LogLevel::Warning), warnings + 1);
    EXPECT_NE(Logger::LastMessage().find("file:///etc/passwd"), std::string::npos);
    driver.Advance(0.5);
    // Besides proving that no opener ran, this matters for the next step: its wait ends as soon as
    // "seen" exists, so an old file would end it too early.
    EXPECT_FALSE(std::filesystem::exists(dir.File("seen")));

    warnings = Logger::Count(LogLevel::Warning);
    device.OpenUrl("https://example.test/");
    WaitForOpener();
    // The exit status is known only once the opener has ended, so this warning is looked for after
    // the wait. Exactly one is expected, naming status 3.
    EXPECT_EQ(Logger::Count(LogLevel::Warning), warnings + 1);
    EXPECT_NE(Logger::LastMessage().find("status 3"), std::string::npos) << Logger::LastMessage();

    DeviceOptions missing;
    // An opener that cannot be started must also give exactly one warning, this time naming the
    // address. The count is taken before OpenUrl, so it does not matter whether the warning comes
    // in the call or on a later frame.
    missing.urlOpener = dir.File("no-such-opener");
    DesktopDevice broken(driver.GetRuntime(), missing);
    warnings = Logger::Count(LogLevel::Warning);
    broken.OpenUrl("https://example.test/");
    driver.Advance(0.6);
    Logger::SetStderr(true);
    EXPECT_EQ(Logger::Count(LogLevel::Warning), warnings + 1);
    EXPECT_NE(Logger::LastMessage().find("https://example.test/"), std::string::npos);
}

TEST(DesktopTimer, FiresOnceOnTheFrameLoopInRealTime) {
    engine::TestDriver driver;
    DesktopTimer timer(driver.GetRuntime());
    std::vector<int> fired;
    driver.GetRuntime().SetTimeScale(0);  // a paused game does not hold timers back
    // Set in the reverse order of their due times, so the order of firing shows that the delay
    // decides and not the order of the calls.
    timer.After(2.0, [&] { fired.push_back(2); });
    timer.After(0.5, [&] { fired.push_back(1); });
    // A delay of zero still waits for the next frame; the list is checked to be empty before one
    // runs.
    timer.After(0, [&] { fired.push_back(0); });
    EXPECT_TRUE(fired.empty());
    driver.Frames(1);
    EXPECT_EQ(fired, std::vector<int>{0});
    driver.Advance(1.0);
    EXPECT_EQ(fired, (std::vector<int>{0, 1}));
    // With the second before it this makes about 2.05 s, just past the 2.0 s timer.
    driver.Advance(1.05);
    EXPECT_EQ(fired, (std::vector<int>{0, 1, 2}));
    // Long enough for each of the timers to come due again if it repeated.
    driver.Advance(5);
    EXPECT_EQ(fired.size(), 3u);
}

}  // namespace
}  // namespace platform
