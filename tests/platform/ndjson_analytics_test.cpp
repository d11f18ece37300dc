#include "platform/desktop/ndjson_analytics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "engine/backend/null/test_driver.h"
#include "engine/core/logger.h"
#include "platform/desktop/ndjson_attribution.h"
#include "platform/named_pipe.h"
#include "platform/temp_dir.h"

namespace platform {
namespace {

using engine::Logger;
using engine::LogLevel;
using nlohmann::json;

// In milliseconds, as the fixture's clock is; the expiration passed to Fetch is in seconds.
constexpr int64_t kHour = 3600 * 1000;

// A final line end adds no empty entry: "a" with or without one gives a single line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class AnalyticsTest : public ::testing::Test {
protected:
    NdjsonAnalytics Make() {
        // The clock reads the fixture's field at each call, so moving `now` also affects objects
        // made earlier.
        return NdjsonAnalytics(driver.GetRuntime(), dir.Path(), [this] { return now; });
    }

    // Fetches with the 12-hour expiration the game uses and waits for the answer.
    bool FetchNow(NdjsonAnalytics& analytics) {
        // An empty optional means that no answer has come yet, which a plain bool could not tell
        // apart from a failed fetch.
        std::optional<bool> ok;
        analytics.Fetch(12 * 3600.0, [&](bool result) { ok = result; });
        EXPECT_FALSE(ok.has_value());  // never inside the call
        driver.Frames(1);
        EXPECT_TRUE(ok.has_value());
        return ok.value_or(false);
    }

    // A fetch with stderr silenced: its answer, the warnings it logged and the last log line.
    struct QuietFetch {
        bool ok;
        int warnings;
        // Says something about the fetch only when it logged a line; otherwise this may be an
        // older message.
        std::string message;
    };
    QuietFetch FetchQuietly(NdjsonAnalytics& analytics) {
        Logger::SetStderr(false);
        // The logger's counts are shared by the whole process, so only the difference belongs to
        // this fetch.
        const int before = Logger::Count(LogLevel::Warning);
        const bool ok = FetchNow(analytics);
        Logger::SetStderr(true);
        return {ok, Logger::Count(LogLevel::Warning) - before, Logger::LastMessage()};
    }

    void ActivateNow(NdjsonAnalytics& analytics) {
        analytics.Activate(nullptr);
        driver.Frames(1);
    }

    tests::TempDir dir;
    engine::TestDriver driver;
    // Milliseconds. Expected lines and hand-written caches below repeat this number as text, so
    // they have to change along with it.
    int64_t now = 1700000000000;
};

TEST_F(AnalyticsTest, EachEventIsOneJsonLineWithTypedParametersInOrder) {
    NdjsonAnalytics analytics = Make();
    analytics.LogEvent("level_end", {{"stage", int64_t(4)},
                                     {"complete_time", 2.5},
                                     {"result", std::optional<std::string>("win")},
                                     {"placement", std::optional<std::string>()}});
    now += 1500;
    // The explicit length of 4 keeps the zero byte, which would otherwise end the string.
    analytics.LogEvent("odd", {{"bytes", std::optional<std::string>(std::string("a\0\"\xff", 4))}});
    analytics.LogEvent("empty", {});

    const std::vector<std::string> lines = Lines(dir.Read("analytics.ndjson"));
    ASSERT_EQ(lines.size(), 3u);
    // Compared as raw text because the order matters: each parameter is a list of name, type and
    // value, and a string without a value is written as null.
    EXPECT_EQ(lines[0],
              "{\"t\":1700000000000,\"name\":\"level_end\",\"params\":[[\"stage\",\"int\",4],"
              "[\"complete_time\",\"double\",2.5],[\"result\",\"string\",\"win\"],"
              "[\"placement\",\"string\",null]]}");
    const json odd = json::parse(lines[1]);
    EXPECT_EQ(odd["t"], 1700000001500);
    // The byte 0xff is not valid UTF-8 and is replaced by U+FFFD, which takes three bytes. The 4
    // bytes logged therefore read back as 6.
    EXPECT_EQ(odd["params"][0][2], std::string("a\0\"\xef\xbf\xbd", 6));
    EXPECT_EQ(json::parse(lines[2])["params"], json::array());

    // A second run appends to the same file.
    NdjsonAnalytics again = Make();
    again.LogEvent("booster", {});
    EXPECT_EQ(Lines(dir.Read("analytics.ndjson")).size(), 4u);
}

TEST_F(AnalyticsTest, DependencyCheckAnswersAvailableOnTheNextFrame) {
    NdjsonAnalytics analytics = Make();
    std::optional<DependencyStatus> status;
    analytics.CheckAndFixDependencies([&](DependencyStatus s) { status = s; });
    bool defaultsSet = false;
    analytics.SetDefaults({{"limited_time_ads", int64_t(70)}}, [&] { defaultsSet = true; });
    EXPECT_FALSE(status.has_value());
    EXPECT_FALSE(defaultsSet);
    driver.Frames(1);
    EXPECT_EQ(status, DependencyStatus::Available);
    EXPECT_TRUE(defaultsSet);
}

TEST_F(AnalyticsTest, ConfigFileDecidesTheFetchOutcome) {
    struct Case {
        const char* name;
        std::optional<std::string> file;
        bool ok;
        bool warns;
        // What reads back after activation.
        int64_t limitedTimeAds;
        bool showAppOpenAd;
        std::string server;
    };
    // A missing file fails without a warning, while one that cannot be used fails with one. A
    // single value of a wrong kind, such as a list, rejects the whole file.
    const Case cases[] = {
        {"missing", std::nullopt, false, false, 70, false, ""},
        {"malformed", "{\"limited_time_ads\": 12", false, true, 70, false, ""},
        {"not an object", "[1, 2]", false, true, 70, false, ""},
        {"a list value", "{\"limited_time_ads\": [1]}", false, true, 70, false, ""},
        {"good", "{\"limited_time_ads\": 120, \"show_app_open_ad\": true}", true, false, 120, true,
         ""},
        // A text is a value now; where a number is asked for, the default answers.
        {"a text where a number goes", "{\"limited_time_ads\": \"many\"}", true, false, 70, false,
         ""},
        {"a text value",
         "{\"limited_time_ads\": 5, \"leaderboardServer\": \"http://127.0.0.1:8787\"}", true, false,
         5, false, "http://127.0.0.1:8787"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cache has to go as well, or the values of the last good case would answer for the
        // next one.
        std::filesystem::remove(dir.File("remote_config_cache.json"));
        std::filesystem::remove(dir.File("remote_config.json"));
        if (c.file)
            dir.Write("remote_config.json", *c.file);
        NdjsonAnalytics analytics = Make();
        analytics.SetDefaults({{"limited_time_ads", int64_t(70)}, {"show_app_open_ad", false}},
                              nullptr);
        const QuietFetch fetch = FetchQuietly(analytics);
        EXPECT_EQ(fetch.ok, c.ok);
        EXPECT_EQ(fetch.warnings, c.warns ? 1 : 0);
        if (c.warns) {
            EXPECT_NE(fetch.message.find(dir.File("remote_config.json")), std::string::npos);
        }
        EXPECT_EQ(analytics.LastFetchStatus(), c.ok ? FetchStatus::Success : FetchStatus::Failure);

        ActivateNow(analytics);
        // After a failed fetch nothing new is activated, so the defaults of 70 and false answer.
        EXPECT_EQ(analytics.GetLong("limited_time_ads"), c.limitedTimeAds);
        EXPECT_EQ(analytics.GetBool("show_app_open_ad"), c.showAppOpenAd);
        EXPECT_EQ(analytics.GetString("leaderboardServer"), c.server);
        // A text is no number.
        EXPECT_EQ(analytics.GetLong("leaderboardServer"), 0);
        EXPECT_EQ(analytics.GetString("show_app_open_ad"), "");
        EXPECT_EQ(analytics.GetLong("unknown"), 0);
    }
}

// A cache written by an older game (numbers and flags only) still answers, and a text kept in
// a newer cache reads back from it.
TEST_F(AnalyticsTest, TextValuesGoThroughTheCache) {
    dir.Write("remote_config.json", "{\"leaderboardServer\": \"https://scores.example\"}");
    {
        NdjsonAnalytics analytics = Make();
        // This fetch also writes the cache file that the next object reads.
        ASSERT_TRUE(FetchQuietly(analytics).ok);
    }
    // Within the cache's time the file is not read again.
    dir.Write("remote_config.json", "{\"leaderboardServer\": \"http://elsewhere\"}");
    NdjsonAnalytics cached = Make();
    ASSERT_TRUE(FetchQuietly(cached).ok);
    ActivateNow(cached);
    // The clock has not moved, so the cache is still fresh. Getting the first address, not the
    // rewritten one, proves where the value came from.
    EXPECT_EQ(cached.GetString("leaderboardServer"), "https://scores.example");

    // The fetch time equals the fixture's clock, so this cache has an age of zero and is used.
    dir.Write("remote_config_cache.json",
              "{\"fetched\": 1700000000000, \"values\": {\"limited_time_ads\": 9}}");
    NdjsonAnalytics old = Make();
    ASSERT_TRUE(FetchQuietly(old).ok);
    ActivateNow(old);
    EXPECT_EQ(old.GetLong("limited_time_ads"), 9);
    EXPECT_EQ(old.GetString("leaderboardServer"), "");
}

TEST_F(AnalyticsTest, FetchWithinTheExpirationAnswersFromTheLastSuccessfulOne) {
    dir.Write("remote_config.json", "{\"limited_time_ads\": 120}");
    {
        NdjsonAnalytics first = Make();
        ASSERT_TRUE(FetchNow(first));
    }
    dir.Write("remote_config.json", "{\"limited_time_ads\": 30}");
    // 11 hours is inside the 12-hour expiration, so the new 30 in the file is not seen yet.
    now += 11 * kHour;
    {
        // A new run within 12 hours still sees the cached values.
        NdjsonAnalytics second = Make();
        ASSERT_TRUE(FetchNow(second));
        ActivateNow(second);
        EXPECT_EQ(second.GetLong("limited_time_ads"), 120);
    }
    std::filesystem::remove(dir.File("remote_config.json"));
    {
        NdjsonAnalytics offlineFile = Make();
        // The fetch succeeds with no config file at all, since the cache alone answers it.
        EXPECT_TRUE(FetchNow(offlineFile));
    }
    dir.Write("remote_config.json", "{\"limited_time_ads\": 30}");
    // Now 13 hours after the first fetch. The two cached answers at 11 hours must not have renewed
    // the time, or the cache would be only 2 hours old and still give 120.
    now += 2 * kHour;
    NdjsonAnalytics later = Make();
    ASSERT_TRUE(FetchNow(later));
    ActivateNow(later);
    EXPECT_EQ(later.GetLong("limited_time_ads"), 30);
    // A clock set back before the cached fetch does not keep the cache fresh.
    dir.Write("remote_config.json", "{\"limited_time_ads\": 5}");
    // The last real fetch now lies 48 hours in the future. Its negative age must not pass for one
    // below 12 hours.
    now -= 48 * kHour;
    ASSERT_TRUE(FetchNow(later));
    ActivateNow(later);
    EXPECT_EQ(later.GetLong("limited_time_ads"), 5);
}

TEST_F(AnalyticsTest, AFileThatIsNoRegularOneOrTooLargeIsNamedAndNeverBlocks) {
    struct Case {
        const char* label;
        const char* file;  // the one that is not a plain small file
        bool pipe;         // a named pipe, else a file over the limit
        bool ok;           // the fetch still succeeds from the config file
        const char* says;
    };
    // A config file that cannot be read fails the fetch. A cache that cannot be read costs only a
    // warning, and the fetch goes on to the config file.
    const Case cases[] = {
        {"config pipe", "remote_config.json", true, false, "not a regular file but a named pipe"},
        {"config too large", "remote_config.json", false, false, "more than the 1 MiB allowed"},
        {"cache pipe", "remote_config_cache.json", true, true, "named pipe"},
        {"cache too large", "remote_config_cache.json", false, true, "allowed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove(dir.File("remote_config_cache.json"));
        std::filesystem::remove(dir.File("remote_config.json"));
        dir.Write("remote_config.json", "{\"limited_time_ads\": 120}");
        // The path must be free, because mkfifo fails on a name that already exists.
        std::filesystem::remove(dir.File(c.file));
        std::optional<tests::NamedPipe> pipe;
        if (c.pipe) {
            pipe.emplace(dir.File(c.file));
            ASSERT_TRUE(pipe->Ready());
        } else {
            dir.Write(c.file, "");
            // Grows the empty file to one byte over the limit, the smallest size that has to be
            // refused.
            std::filesystem::resize_file(dir.File(c.file), NdjsonAnalytics::kMaxFileBytes + 1);
        }
        NdjsonAnalytics analytics = Make();
        const auto [ok, warnings, message] = FetchQuietly(analytics);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(warnings, 1);
        EXPECT_NE(message.find(dir.File(c.file)), std::string::npos) << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        ActivateNow(analytics);
        // No defaults are set in this test, so a failed fetch leaves 0.
        EXPECT_EQ(analytics.GetLong("limited_time_ads"), c.ok ? 120 : 0);
        pipe.reset();
    }
}

TEST_F(AnalyticsTest, ACacheTimeThatCannotBeAPastTimeIsExpiredAndLogged) {
    // Each would be a fresh cache if the age were computed with an overflow or a sign slip.
    const char* times[] = {"-9223372036854775808", "-1", "9223372036854775807",
                           "18446744073709551615", "1700000000001"};
    // Read as a signed 64-bit number, 18446744073709551615 is -1, and subtracting the lowest value
    // from the clock overflows. 1700000000001 is just one millisecond ahead of the clock. Keeping
    // the times as text puts the exact digits into the file and lets the check below find them in
    // the warning.
    for (const char* fetched : times) {
        SCOPED_TRACE(fetched);
        dir.Write("remote_config_cache.json", std::string("{\"fetched\": ") + fetched +
                                                  ", \"values\": {\"limited_time_ads\": 1}}");
        dir.Write("remote_config.json", "{\"limited_time_ads\": 30}");
        NdjsonAnalytics analytics = Make();
        const auto [ok, warnings, message] = FetchQuietly(analytics);
        ASSERT_TRUE(ok);
        EXPECT_EQ(warnings, 1);
        EXPECT_NE(message.find(dir.File("remote_config_cache.json")), std::string::npos) << message;
        EXPECT_NE(message.find(fetched), std::string::npos) << message;
        ActivateNow(analytics);
        // The 30 comes from the config file; the rejected cache holds 1.
        EXPECT_EQ(analytics.GetLong("limited_time_ads"), 30);
        // The new fetch replaced the cache with a sound one.
        EXPECT_EQ(json::parse(dir.Read("remote_config_cache.json"))["fetched"], now);
    }
}

TEST_F(AnalyticsTest, ActivateTakesOnlyFreshlyFetchedValues) {
    NdjsonAnalytics analytics = Make();
    std::optional<bool> activated;
    analytics.Activate([&](bool a) { activated = a; });
    driver.Frames(1);
    // Nothing has been fetched, so there is nothing to take over and the answer is false.
    EXPECT_EQ(activated, false);
    // The number 1 also reads as true when a flag is asked for.
    dir.Write("remote_config.json", "{\"show_app_open_ad\": 1}");
    ASSERT_TRUE(FetchNow(analytics));
    EXPECT_FALSE(analytics.GetBool("show_app_open_ad"));  // fetched, not yet active
    analytics.Activate([&](bool a) { activated = a; });
    driver.Frames(1);
    EXPECT_EQ(activated, true);
    EXPECT_TRUE(analytics.GetBool("show_app_open_ad"));
}

TEST(Attribution, LinesCarryTheValuesAndNeverTheDevKey) {
    tests::TempDir dir;
    // A fixed clock makes the whole line predictable, so it can be compared as text.
    NdjsonAttribution attribution(dir.Path(), [] { return int64_t(42); });
    attribution.Init("SECRET-dev-key", "app.example");
    attribution.Start();
    attribution.SendEvent("af_rewarded_displayed", {{"key1", "value1"}, {"key2", "value2"}});
    const std::string text = dir.Read("attribution.ndjson");
    // Searches the whole file for the start of the key, so a shortened key in any line would be
    // found too.
    EXPECT_EQ(text.find("SECRET"), std::string::npos);
    const std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              "{\"t\":42,\"name\":\"init\",\"values\":{\"app_id\":\"app.example\","
              "\"dev_key\":\"***\"}}");
    EXPECT_EQ(lines[1], "{\"t\":42,\"name\":\"start\",\"values\":{}}");
    // Compared as parsed JSON, so the order of the keys does not matter here.
    EXPECT_EQ(json::parse(lines[2])["values"], (json{{"key1", "value1"}, {"key2", "value2"}}));
}

}  // namespace
}  // namespace platform
