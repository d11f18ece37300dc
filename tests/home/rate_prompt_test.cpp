/*
 * Checks when the home screen asks for a rating, where the answer leads and how the stars follow
 * the taps. The schedule test boots a game of its own for each case, with the preferences written
 * before Boot, since the popup's state is settled by the time Boot returns. The other tests set
 * "rtu" and then call Open(), which brings the popup up, and read the outcome from the toggles and
 * the fake device's opened URLs.
 */
#include <gtest/gtest.h>

#include "common/game_service.h"
#include "engine/ui/animator.h"
#include "home/rate_us.h"
#include "home/toggle_controller.h"
#include "home_fixture.h"

namespace game {
namespace {

class RatePromptTest : public HomeTest {
protected:
    RateUs& Rate() { return *game.driver.Get<RateUs>("Home/Popups/RateUs"); }
    // A copy of the toggles' states in row order, so that a whole row compares with one literal.
    std::vector<bool> Lit() {
        std::vector<bool> lit;
        for (engine::Toggle* t : Rate().starToggles)
            lit.push_back(t->IsOn());
        return lit;
    }
};

// The waits run from the date in "fds", not from the latest showing. February 2024 has 29 days, so
// 2024-02-28 lies two days back and is due, while 2024-02-29 lies one day back and waits.
TEST_F(RatePromptTest, ScheduleCountsDaysFromTheFirstShowing) {
    struct Case {
        const char* what;
        bool rateFlag;
        int rated;          // "iru"
        int timesBefore;    // "tru"
        const char* first;  // "fds", empty for none
        bool shown;
        int timesAfter;
    };
    // The fake device's today is 2024-03-01.
    const Case cases[] = {
        {"rate flag unset: never asked", false, 0, 0, "", false, 0},
        {"first home with the flag", true, 0, 0, "", true, 1},
        {"same day again", true, 0, 1, "2024-03-01", false, 1},
        {"one day later", true, 0, 1, "2024-02-29", false, 1},
        {"two days later", true, 0, 1, "2024-02-28", true, 2},
        {"ten days after, third showing", true, 0, 2, "2024-02-20", true, 3},
        {"nine days after, third showing waits", true, 0, 2, "2024-02-21", false, 2},
        {"thirty days after, fourth showing", true, 0, 3, "2024-01-31", true, 4},
        {"forty-five days after: every visit", true, 0, 4, "2024-01-16", true, 5},
        {"rated for good", true, 1, 2, "2024-01-01", false, 2},
    };
    for (const Case& c : cases) {
        GameBoot fresh;
        fresh.fake.preferences.SetInt("rtu", c.rateFlag ? 1 : 0);
        fresh.fake.preferences.SetInt("iru", c.rated);
        fresh.fake.preferences.SetInt("tru", c.timesBefore);
        // An empty date leaves "fds" unset instead of storing an empty string.
        if (*c.first)
            fresh.fake.preferences.SetString("fds", c.first);
        ASSERT_TRUE(fresh.Boot("Scenes/Entry", 3));
        EXPECT_EQ(fresh.Runtime().Find("Home/Popups/RateUs")->ActiveInHierarchy(), c.shown)
            << c.what;
        EXPECT_EQ(fresh.fake.preferences.GetInt("tru", 0), c.timesAfter) << c.what;
        // Later waits count from this date, so the first showing has to store today's.
        if (c.timesBefore == 0 && c.shown) {
            EXPECT_EQ(fresh.fake.preferences.GetString("fds", ""), "2024-03-01") << c.what;
        }
    }
}

TEST_F(RatePromptTest, OnlyFourOrMoreStarsOpenTheStorePage) {
    prefs.SetInt("rtu", 1);
    Open();
    ASSERT_TRUE(Shown("RateUs"));
    Controller().ButtonYesToRate(3);
    EXPECT_TRUE(game.fake.device.openedUrls.empty());
    EXPECT_FALSE(Shown("RateUs"));
    // The URLs are not cleared in between: the one entry below comes from the four stars alone.
    Controller().OpenRateUs();
    Controller().ButtonYesToRate(4);
    EXPECT_EQ(game.fake.device.openedUrls.size(), 1u);
    EXPECT_FALSE(Shown("RateUs"));
}

TEST_F(RatePromptTest, TappedStarsLightUpToTheTappedOneAndRateSendsTheChoice) {
    prefs.SetInt("rtu", 1);
    Open();
    // OnClickStar counts from one, the star objects from zero: 2 lights two stars, and Star4 makes
    // the choice five.
    Rate().OnClickStar(2);
    EXPECT_EQ(Lit(), (std::vector<bool>{true, true, false, false, false}));
    ASSERT_TRUE(game.driver.Press("Home/Popups/RateUs/Frame/Stars/Star4"));
    EXPECT_EQ(Rate().star, 5);
    EXPECT_EQ(Lit(), std::vector<bool>(5, true));
    // Tapping the last lit star again keeps it: the choice stays five.
    ASSERT_TRUE(game.driver.Press("Home/Popups/RateUs/Frame/Stars/Star4"));
    EXPECT_EQ(Rate().star, 5);
    // Lowers the choice to one, so ButtonYes sends less than four and opens no page.
    ASSERT_TRUE(game.driver.Press("Home/Popups/RateUs/Frame/Stars/Star0"));
    EXPECT_EQ(Lit(), (std::vector<bool>{true, false, false, false, false}));
    ASSERT_TRUE(game.driver.Press("Home/Popups/RateUs/Frame/ButtonYes"));
    EXPECT_TRUE(game.fake.device.openedUrls.empty());
    EXPECT_FALSE(Shown("RateUs"));
}

TEST_F(RatePromptTest, ToggleAnimationFiresOnlyOnAChange) {
    prefs.SetInt("rtu", 1);
    Open();
    // Lets the animations of opening run out, so that Playing() below answers for SetAnim.
    game.driver.Advance(1.0);
    auto* controller = game.driver.Get<ToggleController>("Home/Popups/RateUs/Frame/Stars/Star0");
    auto* animator = game.driver.Get<engine::Animator>("Home/Popups/RateUs/Frame/Stars/Star0");
    EXPECT_EQ(controller->currentAnim, "close");
    controller->SetAnim("open");
    EXPECT_TRUE(animator->Playing());
    game.driver.Advance(1.0);
    ASSERT_FALSE(animator->Playing());
    // The name equals currentAnim, so nothing restarts; the animator had to be at rest first for
    // this to show.
    controller->SetAnim("open");
    EXPECT_FALSE(animator->Playing());
    EXPECT_EQ(controller->currentAnim, "open");
}

}  // namespace
}  // namespace game
