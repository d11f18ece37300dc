/*
 * Checks how AnalyticsService starts up, how it rounds times, which events TrackingService sends
 * through it, and that AttributionService starts its SDK on construction. Start-up runs from the
 * dependency check through defaults and fetch to activation, and can end early at several points.
 * The start-up tests hold back the fake platform's answers until CompleteAll, so listeners can be
 * attached first. They log change notices and the settled callback into one list, which makes the
 * order between them visible.
 */
#include <gtest/gtest.h>

#include "ads_analytics/analytics_service.h"
#include "ads_analytics/attribution_service.h"
#include "ads_analytics/tracking_service.h"
#include "platform/fake/fake_platform.h"

namespace game {
namespace {

using platform::DependencyStatus;
using platform::FetchStatus;
using Text = std::optional<std::string>;
using Value = std::variant<int64_t, double, Text>;

class AnalyticsStartUp : public ::testing::Test {
protected:
    // Plays a whole start: builds the service, attaches both listeners, then releases the held
    // answers. The service returned has already settled, or has stopped for good on the path under
    // test.
    std::unique_ptr<AnalyticsService> Start() {
        auto service = std::make_unique<AnalyticsService>(
            [this] {
                // Reads the store at the moment of settling, so the note proves whether the value
                // had been written by then; -1 means the key is absent.
                notes.push_back("settled lta=" +
                                std::to_string(fake.preferences.GetInt("lta", -1)));
            },
            fake.analytics, fake.device, fake.preferences);
        service->OnLimitTimeAdsChanged = [this](int v) {
            notes.push_back("lta " + std::to_string(v));
        };
        service->OnShowAppOpenAdChange = [this](bool v) {
            notes.push_back(std::string("saoa ") + (v ? "1" : "0"));
        };
        // Listeners are set after construction, so the platform answers only now.
        fake.analytics.CompleteAll();
        return service;
    }
    // With immediate answers the service would finish inside its constructor, before Start could
    // attach the listeners.
    void SetUp() override { fake.analytics.immediate = false; }
    platform::FakePlatform fake;
    // Change notices and settling share this list so that their relative order can be compared.
    std::vector<std::string> notes;
};

TEST_F(AnalyticsStartUp, EachPathEndsAsItShould) {
    // One start-up path: the platform's answers, the calls they should lead to, and the values the
    // service should end with.
    struct Case {
        const char* label;
        DependencyStatus status;
        bool online;
        bool fetchOk;
        FetchStatus fetchStatus;
        std::vector<std::string> expectedCalls;
        // False only when the dependencies are unavailable: the service then never reports that it
        // is done.
        bool settled;
        // Tells where the value came from: 120 is the fetched one, 33 the stored one and 70 the
        // default.
        int lta;
        bool saoa;
    };
    const Case cases[] = {
        {"dependencies unavailable",
         DependencyStatus::Unavailable,
         true,
         true,
         FetchStatus::Success,
         {"CheckAndFixDependencies"},
         false,
         70,
         false},
        {"offline",
         DependencyStatus::Available,
         false,
         true,
         FetchStatus::Success,
         {"CheckAndFixDependencies"},
         true,
         33,
         true},
        {"fetch faulted",
         DependencyStatus::Available,
         true,
         false,
         FetchStatus::Success,
         {"CheckAndFixDependencies", "SetDefaults", "Fetch"},
         true,
         33,
         true},
        {"fetch unsuccessful",
         DependencyStatus::Available,
         true,
         true,
         FetchStatus::Failure,
         {"CheckAndFixDependencies", "SetDefaults", "Fetch"},
         true,
         33,
         true},
        {"fetched",
         DependencyStatus::Available,
         true,
         true,
         FetchStatus::Success,
         {"CheckAndFixDependencies", "SetDefaults", "Fetch", "Activate"},
         true,
         120,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Drops the calls and answers of the case before. This also resets `immediate`, so it has
        // to be switched off again.
        fake.analytics = {};
        fake.analytics.immediate = false;
        fake.analytics.dependencyStatus = c.status;
        fake.analytics.fetchOk = c.fetchOk;
        fake.analytics.fetchStatus = c.fetchStatus;
        // Remote and stored values differ for both settings (120 against 33, false against 1), so
        // the result shows which source won.
        fake.analytics.remote = {{"limited_time_ads", int64_t{120}}, {"show_app_open_ad", false}};
        fake.device.networkReachable = c.online;
        fake.preferences.SetInt("lta", 33);
        fake.preferences.SetInt("saoa", 1);
        notes.clear();
        auto service = Start();
        EXPECT_EQ(fake.analytics.calls, c.expectedCalls);
        EXPECT_EQ(service->LimitedTimeAds(), c.lta);
        EXPECT_EQ(service->IsShowAppOpenAd(), c.saoa);
        // Counts the full text, so a second settling, or one with another value in the store,
        // fails as well.
        EXPECT_EQ(std::count(notes.begin(), notes.end(), "settled lta=" + std::to_string(c.lta)),
                  c.settled ? 1 : 0);
        // Only the fetched path changes the stored number. Where the service never settles, it
        // ends on the default 70 but must leave the stored 33 alone.
        EXPECT_EQ(fake.preferences.GetInt("lta"), c.settled ? c.lta : 33);
    }
}

TEST_F(AnalyticsStartUp, FetchedValuesAreStoredBeforeSettlingInTheirOwnOrder) {
    fake.analytics.remote = {{"limited_time_ads", int64_t{120}}, {"show_app_open_ad", true}};
    auto service = Start();
    // The settled note already reads 120 from the store, so the write came before the callback.
    EXPECT_EQ(notes, (std::vector<std::string>{"lta 120", "saoa 1", "settled lta=120"}));
    // A single fetch, with an expiration of 12 hours given in seconds (43200).
    EXPECT_EQ(fake.analytics.fetchExpirations, (std::vector<double>{12 * 3600.0}));
    EXPECT_EQ(fake.analytics.defaults,
              (platform::Analytics::Defaults{{"show_app_open_ad", false},
                                             {"limited_time_ads", int64_t{70}}}));
    EXPECT_EQ(fake.preferences.GetInt("saoa"), 1);

    // The next start offline reads them back, "show_app_open_ad" first.
    fake.device.networkReachable = false;
    // Keeps only the notes of the second start, whose order differs from the first.
    notes.clear();
    auto offline = Start();
    EXPECT_EQ(notes, (std::vector<std::string>{"saoa 1", "lta 120", "settled lta=120"}));
}

TEST_F(AnalyticsStartUp, AFirstOfflineRunWritesNothing) {
    fake.device.networkReachable = false;
    auto service = Start();
    // The listeners hear the defaults 0 and 70, but settling finds no "lta" key in the store and
    // reads -1. The defaults are announced, not saved.
    EXPECT_EQ(notes, (std::vector<std::string>{"saoa 0", "lta 70", "settled lta=-1"}));
    EXPECT_EQ(fake.preferences.writes, 0);
}

TEST_F(AnalyticsStartUp, AnAnswerAfterTheServiceIsGoneDoesNothing) {
    // Built directly, since Start would release the answers before the service could be destroyed.
    auto service = std::make_unique<AnalyticsService>(
        [this] { notes.push_back("settled"); }, fake.analytics, fake.device, fake.preferences);
    EXPECT_EQ(fake.analytics.PendingCount(), 1u);  // nothing settles before the platform answers
    EXPECT_TRUE(notes.empty());
    service.reset();
    // The held answer arrives with its service already gone; it must neither settle nor touch the
    // service.
    fake.analytics.CompleteAll();
    EXPECT_TRUE(notes.empty());
}

TEST(AnalyticsEvents, CompleteTimeRoundsHalvesToEven) {
    // Ties go to the even neighbour: 2.5 gives 2 but 3.5 gives 4, and 0.5 gives 0 but 1.5 gives 2.
    // These halves are exact in binary, so they are true ties; 2.4999 and 2.5001 round to the
    // nearest as usual.
    const std::pair<double, int64_t> cases[] = {{2.5, 2}, {3.5, 4}, {2.4999, 2}, {2.5001, 3},
                                                {0.5, 0}, {1.5, 2}, {0.0, 0},    {61.7, 62}};
    for (const auto& [seconds, expected] : cases) {
        EXPECT_EQ(AnalyticsService::RoundHalfToEven(seconds), expected) << seconds;
    }
}

// Compares names, values and order. Two variants are equal only if they hold the same type, so an
// integer sent as a double fails even when the number matches.
void ExpectParams(const platform::FakeAnalytics::Event& event, const std::string& name,
                  const std::vector<std::pair<std::string, Value>>& expected) {
    SCOPED_TRACE(name);
    EXPECT_EQ(event.name, name);
    // Guards the indexing below. A failed ASSERT leaves only this helper, and the calling test
    // goes on with its next event.
    ASSERT_EQ(event.params.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(event.params[i].name, expected[i].first) << i;
        EXPECT_EQ(event.params[i].value, expected[i].second) << expected[i].first;
    }
}

TEST(AnalyticsEvents, TrackingSendsEveryEventWithItsParametersInOrder) {
    platform::FakePlatform fake;
    // Start-up stops at the dependency check, so the null settled callback is not reached. Events
    // must be sent all the same.
    fake.analytics.dependencyStatus = DependencyStatus::Unavailable;
    AnalyticsService analytics(nullptr, fake.analytics, fake.device, fake.preferences);
    TrackingService tracking(analytics);
    tracking.TrackingTutorialStep(2, 1, 0, 3, 0);
    tracking.TrackingBooster(1, 7, 4, 8, 1, 2, 0, 1, "lose", "");
    tracking.TrackingScoreCombo(7, 4, 5, 3, 2, 8);
    tracking.TrackLevelEnd(1, 7, 4, "win", 8, 6, 930, 3.5, 0);
    // The events are indexed from here on, so a missing one has to end the test.
    ASSERT_EQ(fake.analytics.events.size(), 4u);
    ExpectParams(fake.analytics.events[0], "tutorial_step",
                 {{"step", int64_t{2}},
                  {"type_0", int64_t{1}},
                  {"type_1", int64_t{0}},
                  {"type_2", int64_t{3}},
                  {"type_3", int64_t{0}}});
    ExpectParams(fake.analytics.events[1], "booster",
                 {{"game_mode", int64_t{1}},
                  {"max_stage", int64_t{7}},
                  {"user_day", int64_t{4}},
                  {"stage", int64_t{8}},
                  {"type_0", int64_t{1}},
                  {"type_1", int64_t{2}},
                  {"type_2", int64_t{0}},
                  {"type_3", int64_t{1}},
                  {"result", Text("lose")},
                  {"reason", Text("null")}});
    // All six arguments differ, so any two swapped on the way would show.
    ExpectParams(fake.analytics.events[2], "score_combo",
                 {{"max_stage", int64_t{7}},
                  {"user_day", int64_t{4}},
                  {"level_x2", int64_t{5}},
                  {"level_x3", int64_t{3}},
                  {"level_x4", int64_t{2}},
                  {"stage", int64_t{8}}});
    // The 3.5 seconds passed in arrive as the integer 4, by the half-to-even rule tested above.
    ExpectParams(fake.analytics.events[3], "level_end",
                 {{"game_mode", int64_t{1}},
                  {"max_stage", int64_t{7}},
                  {"user_day", int64_t{4}},
                  {"result", Text("win")},
                  {"stage", int64_t{8}},
                  {"max_streak_long", int64_t{6}},
                  {"total_score", int64_t{930}},
                  {"complete_time", int64_t{4}},
                  {"number_remaining", int64_t{0}}});

    tracking.TrackingBooster(1, 0, 0, 0, 0, 0, 0, 0, "win", "gift");
    // The reason is the last parameter of the event, and a given text goes through unchanged.
    EXPECT_EQ(fake.analytics.events.back().params.back().value, Value(Text("gift")));
}

TEST(AttributionService, InitialisesWithTheBuildKeysThenStarts) {
    platform::FakeAttribution attribution;
    AttributionService service("dev-key", "app-id", attribution);
    // Constructing the service is enough to do both, and Init has to come first.
    EXPECT_EQ(attribution.calls, (std::vector<std::string>{"Init", "Start"}));
    EXPECT_EQ(attribution.devKey, "dev-key");
    EXPECT_EQ(attribution.appId, "app-id");
}

}  // namespace
}  // namespace game
