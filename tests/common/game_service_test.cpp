/*
 * Checks when the rating prompt may appear, plus the date helpers and links of the same service.
 * The schedule depends on the device's date and on two stored values, the number of showings so
 * far and the date of the first, so tests move the fake clock and read the fake preferences.
 * Asking is not a plain query: each yes is counted as a showing and shifts later answers, which
 * makes the order of visits matter.
 */
#include <gtest/gtest.h>

#include "common/game_service.h"
#include "platform/fake/fake_platform.h"

namespace game {
namespace {

// Works on its own copy of the start date. From 2024-02-20, 9 days give 02-29 and 10 give 03-01.
platform::LocalDate DaysAfter(platform::LocalDate start, int days) {
    // Walks the calendar a day at a time; plenty for a test.
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int i = 0; i < days; ++i) {
        // Gregorian rule: 2024 is a leap year, 1900 is not, 2000 is.
        const bool leap = start.year % 4 == 0 && (start.year % 100 != 0 || start.year % 400 == 0);
        const int length = start.month == 2 && leap ? 29 : lengths[start.month - 1];
        if (++start.day > length) {
            start.day = 1;
            if (++start.month > 12) {
                start.month = 1;
                start.year++;
            }
        }
    }
    return start;
}

class RateScheduleTest : public ::testing::Test {
protected:
    platform::FakePlatform fake;
    // Built on parts of fake, which must therefore be declared before it.
    GameService service{"tos", "privacy", "rate", fake.preferences, fake.device};
    const platform::LocalDate first{2024, 2, 20};  // the schedule crosses a leap day

    bool VisitOn(int day) {
        fake.device.today = DaysAfter(first, day);
        return service.CanShowRate();
    }
};

TEST_F(RateScheduleTest, ShowsOnTheFirstVisitThenAfterTwoTenAndThirtyDays) {
    struct Visit {
        int day;
        bool shown;
        int timesAfter;
    };
    // Rows run in order on one service, each building on the count left by the last. Waits run
    // from the first showing, not the latest: day 10 is allowed though day 2 was just 8 days
    // earlier. Once four showings are counted there is no wait, so day 45 passes twice.
    const Visit visits[] = {{0, true, 1},  {0, false, 1}, {1, false, 1},  {2, true, 2},
                            {9, false, 2}, {10, true, 3}, {29, false, 3}, {30, true, 4},
                            {31, true, 5}, {45, true, 6}, {45, true, 7}};
    for (const Visit& v : visits) {
        SCOPED_TRACE(v.day);
        EXPECT_EQ(VisitOn(v.day), v.shown);
        EXPECT_EQ(fake.preferences.GetInt("tru"), v.timesAfter);
    }
    // Still the date of the first showing after six more, as the waits are measured from it.
    EXPECT_EQ(fake.preferences.GetString("fds"), "2024-02-20");
}

TEST_F(RateScheduleTest, ManyShowingsAgoThePromptComesAtEveryVisit) {
    fake.preferences.SetInt("tru", 4);
    fake.preferences.SetString("fds", GameService::DateText(first));
    EXPECT_TRUE(VisitOn(45));
    EXPECT_TRUE(VisitOn(45));
    EXPECT_EQ(fake.preferences.GetInt("tru"), 6);
}

TEST_F(RateScheduleTest, ARatedPlayerIsNeverAskedAndTheCountStays) {
    fake.preferences.SetInt("iru", 1);
    for (int day : {0, 2, 10, 30, 45})
        EXPECT_FALSE(VisitOn(day)) << day;
    // A refusal writes nothing, so the count key is never created.
    EXPECT_FALSE(fake.preferences.HasKey("tru"));
    service.SetRate();
    EXPECT_TRUE(service.GetRate());
}

TEST_F(RateScheduleTest, AClockSetBackBeforeTheFirstShowingAllowsNothing) {
    // The first showing falls on 2024-02-25, so day 0 and then February 1 both lie before it and
    // give negative distances.
    ASSERT_TRUE(VisitOn(5));
    EXPECT_FALSE(VisitOn(-0));
    fake.device.today = {2024, 2, 1};
    EXPECT_FALSE(service.CanShowRate());
    EXPECT_EQ(fake.preferences.GetInt("tru"), 1);
}

TEST_F(RateScheduleTest, DatesReadBackAndLinksOpenTheirAddresses) {
    platform::LocalDate parsed;
    ASSERT_TRUE(GameService::ParseDate(GameService::DateText({2031, 12, 31}), &parsed));
    EXPECT_EQ(parsed, (platform::LocalDate{2031, 12, 31}));
    EXPECT_FALSE(GameService::ParseDate("yesterday", &parsed));
    // One day to January 1, 31 through January and 29 through the leap February make 61.
    EXPECT_EQ(GameService::DaysBetween({2023, 12, 31}, {2024, 3, 1}), 61);
    service.Rate();
    service.TOS();
    service.Privacy();
    EXPECT_EQ(fake.device.openedUrls, (std::vector<std::string>{"rate", "tos", "privacy"}));
}

}  // namespace
}  // namespace game
