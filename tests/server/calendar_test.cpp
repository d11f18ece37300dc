#include "server/calendar.h"

#include <gtest/gtest.h>

#include "server/boards.h"
#include "server/options.h"

namespace server {
namespace {

constexpr Millis kDay = 24 * 3600 * 1000;

Millis At(const char* date) {
    return *ParseDate(date) * kDay;
}

TEST(CalendarTest, BoardNamesResolveToTheirDayAndIsoWeekInUtc) {
    const struct {
        const char* name;
        Millis now;
        std::optional<std::string> board;
    } cases[] = {
        {"rank", At("2026-12-24"), "rank"},
        {"rank-week", At("2026-12-24"), "rank-week-2026-12-21"},
        {"rank-week", At("2026-12-21"), "rank-week-2026-12-21"},
        {"rank-week", At("2026-12-21") - 1, "rank-week-2026-12-14"},
        {"rank-week", At("2027-01-03"), "rank-week-2026-12-28"},
        {"rank-week", At("2024-02-29") + kDay / 2, "rank-week-2024-02-26"},
        {"rank-week", -1, "rank-week-1969-12-29"},
        {"daily", At("2026-12-24") + kDay - 1, "daily-2026-12-24"},
        {"daily", At("2026-12-25"), "daily-2026-12-25"},
        {"rank-week-2026-12-14", 0, "rank-week-2026-12-14"},
        {"rank-week-2026-12-15", 0, std::nullopt},
        {"rank-week-2026-13-01", 0, std::nullopt},
        {"daily-2024-02-29", 0, "daily-2024-02-29"},
        {"daily-2025-02-29", 0, std::nullopt},
        {"daily-2026-1-01", 0, std::nullopt},
        {"daily-", 0, std::nullopt},
        {"Rank", 0, std::nullopt},
        {"rank-week-", 0, std::nullopt},
        {"", 0, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveBoard(c.name, c.now), c.board) << c.name << " at " << c.now;
    EXPECT_EQ(TimeText(At("2026-12-26") + 7 * 3600 * 1000 + 999), "2026-12-26T07:00:00Z");
    EXPECT_EQ(DateText(DayOf(At("1970-01-01") - 1)), "1969-12-31");
}

TEST(OptionsTest, TheCommandLineReadsAsDocumented) {
    std::string error;
    const auto o =
        ParseOptions({"--listen", "127.0.0.1:0", "--db", "sqlite:/tmp/x.db", "--threads", "2",
                      "--clock-offset", "-1.5", "--rate-address", "0", "--web", "w"},
                     error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->host, "127.0.0.1");
    EXPECT_EQ(o->port, 0);
    EXPECT_EQ(o->db, "sqlite:/tmp/x.db");
    EXPECT_EQ(o->threads, 2);
    EXPECT_EQ(o->clockOffset, -1500);
    EXPECT_EQ(o->limits.addressRate, 0);
    EXPECT_EQ(o->web, "w");
    const auto defaults = ParseOptions({}, error);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->host, "127.0.0.1");
    EXPECT_EQ(defaults->port, 8787);
    EXPECT_GE(defaults->threads, 1);
    EXPECT_LE(defaults->threads, 8);
    EXPECT_EQ(defaults->db.rfind("sqlite:", 0), 0u);
    std::string host;
    unsigned short port = 0;
    EXPECT_TRUE(ParseListen("[::1]:9000", host, port));
    EXPECT_EQ(host, "::1");
    EXPECT_EQ(port, 9000);
    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{"--listen", "127.0.0.1"},
                                               {"--listen", "127.0.0.1:70000"},
                                               {"--listen", ":80"},
                                               {"--threads", "0"},
                                               {"--threads", "2.5"},
                                               {"--rate-player", "-1"},
                                               {"--db"},
                                               {"--colour", "red"}}) {
        EXPECT_FALSE(ParseOptions(bad, error)) << bad[0];
    }
}

}  // namespace
}  // namespace server
