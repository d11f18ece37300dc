/*
 * Plays the ad SDK's callbacks and the retry clock by hand against AdsService and checks what the
 * service does in return. A test calls a Deliver method or moves the fake timer, then compares the
 * recorded load requests, timer delays, analytics events and attribution events. The fixture
 * builds one service per test and collects its readiness notices. The revenue and lifetime tests
 * build their own service, because one swaps in another analytics object and the other destroys
 * the service halfway. No real time passes.
 */
#include <gtest/gtest.h>

#include "ads_analytics/ads_service.h"
#include "platform/fake/fake_platform.h"

namespace game {
namespace {

const std::string kUnit = "unit-r";

class AdsServiceTest : public ::testing::Test {
protected:
    // OnRewardedAdsLoad can only be assigned once the service exists, so `readiness` holds nothing
    // about the load request made during construction.
    void SetUp() override {
        ads = std::make_unique<AdsService>("key-1", kUnit, fake.ads, fake.timer, fake.analytics,
                                           fake.attribution);
        ads->OnRewardedAdsLoad = [this](bool ready) { readiness.push_back(ready); };
    }
    // Includes the request made by the constructor, so a test either compares with an earlier
    // count or adds that one in.
    size_t Loads() const { return fake.ads.loadRequests.size(); }

    // Declared before `ads`, so it is destroyed after the service that was built from its parts.
    platform::FakePlatform fake;
    std::unique_ptr<AdsService> ads;
    // Values passed to OnRewardedAdsLoad, in the order they came; one load outcome adds two of
    // them.
    std::vector<bool> readiness;
};

TEST_F(AdsServiceTest, ConstructionStartsTheSdkAndAsksForAnAdAtOnce) {
    // The order matters: consent and the debugger switch are set before Initialize, and the first
    // load follows Initialize directly instead of waiting for the SDK to report that it is ready.
    EXPECT_EQ(fake.ads.calls, (std::vector<std::string>{
                                  "SetHasUserConsent(true)", "SetCreativeDebuggerEnabled(false)",
                                  "OnSdkInitialized", "SetSdkKey", "Initialize",
                                  "LoadRewardedAd(unit-r)", "SetRewardedCallbacks"}));
    EXPECT_EQ(fake.ads.sdkKey, "key-1");
    fake.ads.DeliverSdkInitialized();  // does nothing
}

TEST_F(AdsServiceTest, RetriesWaitTwoToSixtyFourSecondsAndASuccessStartsOver) {
    // The clock stands still during these ten failures, so ten timers are pending side by side.
    // The delay doubles from 2 and stops growing at the sixth failure (64), while the attempt
    // counter goes on to 10.
    for (int i = 0; i < 10; ++i)
        fake.ads.DeliverLoadFailed(kUnit);
    EXPECT_EQ(fake.timer.Delays(), (std::vector<double>{2, 4, 8, 16, 32, 64, 64, 64, 64, 64}));
    EXPECT_EQ(ads->RetryAttempt(), 10);
    const size_t before = Loads();
    // All timers were set at time 0, so at 2 seconds only the first is due. Advancing by 100 more
    // passes the 64-second mark and fires the other nine, which makes ten reloads.
    fake.timer.Advance(2);
    EXPECT_EQ(Loads(), before + 1);  // each retry timer reloads once when it fires
    fake.timer.Advance(100);
    EXPECT_EQ(Loads(), before + 10);

    fake.ads.DeliverLoaded(kUnit);
    EXPECT_EQ(ads->RetryAttempt(), 0);
    // The counter went back to 0, so this failure is attempt 1 again and waits 2 seconds, not 64.
    fake.ads.DeliverLoadFailed(kUnit);
    EXPECT_EQ(fake.timer.Delays().back(), 2);
}

TEST_F(AdsServiceTest, LoadOutcomeIsToldFirstThenTheSdksReadiness) {
    fake.ads.DeliverLoaded(kUnit);
    fake.ads.ready[kUnit] = false;
    fake.ads.DeliverLoadFailed(kUnit);
    fake.ads.ready[kUnit] = true;  // another ad is still there
    fake.ads.DeliverLoadFailed(kUnit);
    // Two values per callback, the outcome and then the SDK's own answer: loaded gives true, true;
    // a failure with nothing ready gives false, false; a failure with another ad ready gives
    // false, true.
    EXPECT_EQ(readiness, (std::vector<bool>{true, true, false, false, false, true}));
    EXPECT_EQ(fake.analytics.EventNames(),
              (std::vector<std::string>{"ads_reward_offer", "ads_reward_fail", "ads_reward_fail"}));
    ASSERT_EQ(fake.analytics.events[0].params.size(), 1u);
    EXPECT_EQ(fake.analytics.events[0].params[0].name, "placement");
    // The placement parameter is present but holds no text. std::get throws if the variant holds a
    // number instead, so the type is checked too.
    EXPECT_EQ(std::get<std::optional<std::string>>(fake.analytics.events[0].params[0].value),
              std::nullopt);
    // Only the successful load reaches attribution; the two failures add nothing here.
    ASSERT_EQ(fake.attribution.events.size(), 1u);
    EXPECT_EQ(fake.attribution.events[0].name, "af_rewarded_successfullyloaded");
    EXPECT_EQ(fake.attribution.events[0].values,
              (std::map<std::string, std::string>{{"key1", "value1"}, {"key2", "value2"}}));
}

TEST_F(AdsServiceTest, CallbacksForAnotherUnitAreIgnoredExceptHiddenDisplayFailedAndRevenue) {
    int completed = 0, failed = 0;
    ads->InitRewardedAd([&] { completed++; }, [&] { failed++; });
    // `acts` says whether the callback must have an effect although it names a unit the service
    // was not built with.
    struct Case {
        const char* callback;
        std::function<void()> deliver;
        bool acts;
    };
    const std::string other = "other-unit";
    const Case cases[] = {
        {"loaded", [&] { fake.ads.DeliverLoaded(other); }, false},
        {"load failed", [&] { fake.ads.DeliverLoadFailed(other); }, false},
        {"displayed", [&] { fake.ads.DeliverDisplayed(other); }, false},
        {"clicked", [&] { fake.ads.DeliverClicked(other); }, false},
        {"received", [&] { fake.ads.DeliverReceived(other); }, false},
        {"hidden", [&] { fake.ads.DeliverHidden(other); }, true},
        {"display failed", [&] { fake.ads.DeliverDisplayFailed(other); }, true},
        {"revenue paid", [&] { fake.ads.DeliverRevenuePaid(other); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.callback);
        // The cases run one after another on the same service, so the counts are taken afresh
        // before each delivery.
        const size_t loads = Loads(), told = readiness.size(),
                     events = fake.analytics.events.size();
        const size_t timers = fake.timer.Delays().size();
        c.deliver();
        // Any one of four traces counts as acting: a load, a readiness notice, an analytics event
        // or a new retry timer.
        const bool acted = Loads() > loads || readiness.size() > told ||
                           fake.analytics.events.size() > events ||
                           fake.timer.Delays().size() > timers;
        EXPECT_EQ(acted, c.acts);
    }
    // The reward callback for the other unit was ignored, so the hide that follows it pays
    // nothing. The display failure is not filtered and reaches the failure callback once.
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(failed, 1);
}

TEST_F(AdsServiceTest, AShowRunsThroughItsEventsAndPaysTheReward) {
    int completed = 0;
    ads->InitRewardedAd([&] { completed++; }, nullptr);
    ads->ShowRewardedAd();  // nothing ready: nothing at all
    EXPECT_TRUE(fake.ads.shows.empty());
    EXPECT_TRUE(fake.attribution.events.empty());

    fake.ads.DeliverLoaded(kUnit);
    ads->ShowRewardedAd();
    // Stops the test here if no show was recorded, since the next lines index the first one.
    ASSERT_EQ(fake.ads.shows.size(), 1u);
    EXPECT_EQ(fake.ads.shows[0].unit, kUnit);
    EXPECT_EQ(fake.ads.shows[0].placement, "");
    fake.ads.DeliverDisplayed(kUnit);
    fake.ads.DeliverClicked(kUnit);
    fake.ads.DeliverReceived(kUnit);
    fake.ads.DeliverHidden(kUnit);
    // Reward and hide both arrive, yet the completion callback runs once.
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(fake.analytics.EventNames(),
              (std::vector<std::string>{"ads_reward_offer", "ads_reward_show", "ads_reward_click",
                                        "ads_reward_complete"}));
    std::vector<std::string> attributions;
    for (const auto& e : fake.attribution.events)
        attributions.push_back(e.name);
    EXPECT_EQ(attributions,
              (std::vector<std::string>{"af_rewarded_successfullyloaded", "af_rewarded_pendrowix",
                                        "af_rewarded_displayed"}));
    // A fresh ad is asked for on display, reward and hide.
    EXPECT_EQ(Loads(), 4u);
    // A display failure without a failure callback only reloads.
    fake.ads.DeliverDisplayFailed(kUnit);
    // One more than the four before: construction, display, reward and hide made those, and the
    // click made none. The failure callback was given as nullptr, so this path must cope without
    // one.
    EXPECT_EQ(Loads(), 5u);
    EXPECT_EQ(completed, 1);
}

// Notes how many loads had been asked for when each event was logged.
class OrderedAnalytics : public platform::FakeAnalytics {
public:
    // Must be set before the first event is logged, because LogEvent uses it without a check.
    const platform::FakeAdSdk* ads = nullptr;
    std::vector<size_t> loadsAtEvent;
    void LogEvent(const std::string& name,
                  const std::vector<platform::AnalyticsParam>& params) override {
        // Counted before the event is passed on. The base class still records it, so entry 0 here
        // belongs to event 0 there.
        loadsAtEvent.push_back(ads->loadRequests.size());
        FakeAnalytics::LogEvent(name, params);
    }
};

TEST(AdsServiceRevenue, ReloadsBeforeLoggingTheImpressionWithItsParameters) {
    platform::FakePlatform fake;
    OrderedAnalytics analytics;
    analytics.ads = &fake.ads;
    AdsService ads("key", kUnit, fake.ads, fake.timer, analytics, fake.attribution);
    // The callback's unit and the unit in the payload differ on purpose: the event must report the
    // payload's "unit-r".
    fake.ads.DeliverRevenuePaid("any", {"NetworkX", "unit-r", "REWARDED", 0.0125});
    ASSERT_EQ(analytics.events.size(), 1u);
    // One load from construction and one from the revenue callback. Logging before reloading would
    // give 1.
    EXPECT_EQ(analytics.loadsAtEvent[0], 2u);
    const auto& params = analytics.events[0].params;
    using Text = std::optional<std::string>;
    ASSERT_EQ(params.size(), 6u);
    const std::pair<const char*, Text> texts[] = {{"ad_platform", Text("FakeMediation")},
                                                  {"ad_source", Text("NetworkX")},
                                                  {"ad_unit_name", Text("unit-r")},
                                                  {"ad_format", Text("REWARDED")}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(params[i].name, texts[i].first);
        EXPECT_EQ(std::get<Text>(params[i].value), texts[i].second);
    }
    EXPECT_EQ(params[4].name, "value");
    EXPECT_DOUBLE_EQ(std::get<double>(params[4].value), 0.0125);
    EXPECT_EQ(params[5].name, "currency");
    EXPECT_EQ(std::get<Text>(params[5].value), Text("USD"));
}

TEST(AdsServiceLifetime, CallbacksAndTimersAfterTheServiceIsGoneDoNothing) {
    platform::FakePlatform fake;
    auto ads = std::make_unique<AdsService>("key", kUnit, fake.ads, fake.timer, fake.analytics,
                                            fake.attribution);
    fake.ads.DeliverLoadFailed(kUnit);
    // Taken after the failure, which has left a retry timer pending, and before the service goes
    // away.
    const size_t loads = fake.ads.loadRequests.size();
    ads.reset();
    fake.timer.FireAll();
    fake.ads.DeliverLoaded(kUnit);
    EXPECT_EQ(fake.ads.loadRequests.size(), loads);
    // The single event is the failure logged while the service was alive; the late load adds none.
    EXPECT_EQ(fake.analytics.events.size(), 1u);
}

}  // namespace
}  // namespace game
