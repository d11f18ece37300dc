/*
 * Drives a rewarded-ad network through a test runtime and checks both what it reports and what it
 * puts on screen. The fixture boots a scene with one button, and Make attaches a network whose
 * callbacks each append a line of text to a shared list, so a test can compare whole sequences.
 * Time moves only when a test advances frames: a load, a show or an initialization reports nothing
 * inside the call itself. Taps are checked against the scene tree, and two tests cover tearing the
 * runtime down while an ad is up.
 */
#include "platform/desktop/local_ad_network.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/null/test_driver.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "platform/desktop/desktop_platform.h"
#include "platform/temp_dir.h"

namespace platform {
namespace {

using engine::GameObject;
using Events = std::vector<std::string>;

// The object a tap at this point reaches first: the last active raycast-target picture under it
// in draw order (the scene, then the survivors; children over parents, later siblings over
// earlier ones).
GameObject* TopmostRaycastTarget(engine::Runtime& runtime, engine::Vec2 point) {
    // Each match overwrites the one before, so the walk ends with the picture drawn last. Null
    // means that no raycast target lies under the point.
    GameObject* top = nullptr;
    // A std::function held by reference lets the lambda call itself for the children.
    std::function<void(GameObject*)> visit = [&](GameObject* o) {
        // Returning here skips the whole subtree, so nothing below an inactive or dying object can
        // count as a target.
        if (!o->ActiveInHierarchy() || o->IsDestroying())
            return;
        const auto* image = o->GetComponent<engine::Image>();
        if (image && image->raycastTarget && o->WorldRect().Contains(point))
            top = o;
        for (size_t i = 0; i < o->ChildCount(); ++i)
            visit(o->Child(i));
    };
    // The survivors are walked second, so a hit there wins over any hit in the scene. The two
    // roots themselves are not tested, only what hangs below them.
    for (GameObject* root : {runtime.SceneRoot(), runtime.SurvivorRoot()}) {
        for (size_t i = 0; i < root->ChildCount(); ++i)
            visit(root->Child(i));
    }
    return top;
}

// Climbs the parents from the object itself, so an object counts as under itself. A null object
// gives false, so a point with no target fails the expectation instead of crashing.
bool IsUnder(const GameObject* o, const GameObject* ancestor) {
    for (; o; o = o->Parent()) {
        if (o == ancestor)
            return true;
    }
    return false;
}

class LocalAdNetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Runtime& rt = driver.GetRuntime();
        rt.SetScreenSize({1080, 1920});
        // Both scenes build the same tree, so the path Screen/PlayButton can be looked up before
        // and after a scene change.
        for (const char* scene : {"Home", "Game"}) {
            rt.RegisterScene(scene, [this](engine::Runtime& r) {
                GameObject* root = r.CreateObject("Screen");
                root->AddComponent<engine::Canvas>();
                GameObject* play = root->CreateChild("PlayButton");
                play->SetSizeDelta({400, 200});
                play->AddComponent<engine::Image>();
                play->AddComponent<engine::Button>()->AddListener([this] { plays++; });
            });
        }
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a runtime
        // that did not boot.
        ASSERT_TRUE(driver.Boot("Home"));
        driver.Frames(1);
    }

    // Replaces any earlier network, but leaves the recorded events alone: a test that calls this
    // more than once has to clear them itself.
    void Make(AdBehaviour behaviour) {
        ads = std::make_unique<LocalAdNetwork>(driver.GetRuntime(), behaviour);
        AdSdk::RewardedCallbacks c;
        c.loaded = [this](const std::string& u, const AdInfo& info) {
            events.push_back("loaded " + u);
            lastInfo = info;
        };
        // Code 204 with the message "no fill" is recorded as "loadFailed u 204 no fill". A failed
        // show records its code only, so the wording of that message is not pinned.
        c.loadFailed = [this](const std::string& u, const AdError& e) {
            events.push_back("loadFailed " + u + " " + std::to_string(e.code) + " " + e.message);
        };
        c.displayed = [this](const std::string& u, const AdInfo&) {
            events.push_back("displayed " + u);
        };
        c.displayFailed = [this](const std::string& u, const AdError& e, const AdInfo&) {
            events.push_back("displayFailed " + u + " " + std::to_string(e.code));
        };
        c.clicked = [this](const std::string& u, const AdInfo&) {
            events.push_back("clicked " + u);
        };
        c.received = [this](const std::string& u, const AdReward&, const AdInfo&) {
            events.push_back("received " + u);
        };
        c.hidden = [this](const std::string& u, const AdInfo&) { events.push_back("hidden " + u); };
        c.revenuePaid = [this](const std::string& u, const AdInfo& info) {
            events.push_back("revenue " + u);
            lastInfo = info;
        };
        ads->SetRewardedCallbacks(std::move(c));
    }

    engine::Vec2 PlayButtonCentre() {
        return driver.Find("Screen/PlayButton")->WorldRect().Center();
    }

    // Members are destroyed in reverse order, so the network goes before the driver whose runtime
    // it was given. Keep the driver declared first.
    engine::TestDriver driver;
    std::unique_ptr<LocalAdNetwork> ads;
    Events events;
    AdInfo lastInfo;
    int plays = 0;
};

TEST_F(LocalAdNetworkTest, FilledAdLoadsShowsCountsDownRewardsAndHides) {
    Make(AdBehaviour::Fill);
    ads->LoadRewardedAd("unit");
    ads->LoadRewardedAd("unit");  // already loading: no second ad
    // The load is still pending after 0.9 s and done after 1.1 s, which pins the delay without
    // relying on an exact frame.
    driver.Advance(0.9);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(ads->IsRewardedAdReady("unit"));
    driver.Advance(0.2);
    // The single entry also shows that the second load request added nothing.
    EXPECT_EQ(events, Events{"loaded unit"});
    EXPECT_TRUE(ads->IsRewardedAdReady("unit"));
    EXPECT_FALSE(ads->IsRewardedAdReady("other"));
    EXPECT_EQ(lastInfo.networkName, "LocalNetwork");
    EXPECT_EQ(lastInfo.adFormat, "REWARDED");
    EXPECT_EQ(lastInfo.adUnitId, "unit");
    EXPECT_GT(lastInfo.revenue, 0.0);

    // Showing uses the ad up at once, so it stops being ready inside the call, while the callbacks
    // wait for the next frame.
    ads->ShowRewardedAd("unit", "", "");
    EXPECT_EQ(events.size(), 1u);  // nothing inside the call
    EXPECT_FALSE(ads->IsRewardedAdReady("unit"));
    driver.Frames(1);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(events, (Events{"loaded unit", "displayed unit", "revenue unit"}));
    ASSERT_NE(driver.Find("AdOverlay"), nullptr);
    EXPECT_EQ(driver.Get<engine::Text>("AdOverlay/Card/Title")->text, "Rewarded video");
    EXPECT_EQ(driver.Get<engine::Text>("AdOverlay/Card/Countdown")->text, "5");
    EXPECT_FALSE(driver.Press("AdOverlay/Card/CloseButton"));  // not before the reward

    driver.Advance(1.0);
    EXPECT_EQ(driver.Get<engine::Text>("AdOverlay/Card/Countdown")->text, "4");
    EXPECT_TRUE(driver.Press("AdOverlay/Card"));
    EXPECT_EQ(events.back(), "clicked unit");
    // The countdown reads 5 at the start, 4 after one second and 1 after four. The reward falls
    // due at five, and the last step of 1.05 s leaves a small margin for frame rounding.
    driver.Advance(3.0);
    EXPECT_EQ(driver.Get<engine::Text>("AdOverlay/Card/Countdown")->text, "1");
    EXPECT_NE(events.back(), "received unit");
    driver.Advance(1.05);
    EXPECT_EQ(events.back(), "received unit");

    ASSERT_TRUE(driver.Press("AdOverlay/Card/CloseButton"));
    // The press alone does not report the ad as hidden; that comes with the frames that follow.
    EXPECT_EQ(events.back(), "received unit");
    driver.Frames(2);
    // Comparing the whole list also catches a callback that comes twice or out of order.
    EXPECT_EQ(events, (Events{"loaded unit", "displayed unit", "revenue unit", "clicked unit",
                              "received unit", "hidden unit"}));
    EXPECT_EQ(driver.Find("AdOverlay"), nullptr);
    EXPECT_FALSE(ads->IsShowing());
}

TEST_F(LocalAdNetworkTest, FailingModesReportTheirErrors) {
    struct Case {
        AdBehaviour behaviour;
        Events afterLoad;
        Events afterShow;
    };
    // With nothing loaded, a show fails with -24. FailShow does load its ad, and the show then
    // fails with -23.
    const Case cases[] = {
        {AdBehaviour::NoFill, {"loadFailed u 204 no fill"}, {"displayFailed u -24"}},
        {AdBehaviour::FailLoad, {"loadFailed u -1009 ad failed to load"}, {"displayFailed u -24"}},
        {AdBehaviour::FailShow, {"loaded u"}, {"displayFailed u -23"}},
    };
    for (const Case& c : cases) {
        events.clear();
        Make(c.behaviour);
        ads->LoadRewardedAd("u");
        driver.Advance(1.1);
        EXPECT_EQ(events, c.afterLoad);
        events.clear();
        ads->ShowRewardedAd("u", "", "");
        driver.Frames(2);
        EXPECT_EQ(events, c.afterShow);
        EXPECT_EQ(driver.Find("AdOverlay"), nullptr);
        // This holds for FailShow too: the failed show has used up the ad that was loaded.
        EXPECT_FALSE(ads->IsRewardedAdReady("u"));
        // A failed load can be asked again, as the retry timer does.
        events.clear();
        ads->LoadRewardedAd("u");
        driver.Advance(1.1);
        EXPECT_EQ(events, c.afterLoad);
    }
}

TEST_F(LocalAdNetworkTest, OverlayCoversTheSceneAndOutlivesASceneChange) {
    Make(AdBehaviour::Fill);
    // Without an overlay the button is the topmost target, which gives the later checks something
    // to differ from.
    EXPECT_EQ(TopmostRaycastTarget(driver.GetRuntime(), PlayButtonCentre()),
              driver.Find("Screen/PlayButton"));
    ads->LoadRewardedAd("u");
    driver.Advance(1.1);
    ads->ShowRewardedAd("u", "", "");
    driver.Frames(1);
    GameObject* overlay = driver.Find("AdOverlay");
    ASSERT_NE(overlay, nullptr);
    // The centre may hit the card or something on it, so any object under the overlay will do.
    EXPECT_TRUE(IsUnder(TopmostRaycastTarget(driver.GetRuntime(), PlayButtonCentre()), overlay));
    // Every corner of the screen is covered, not only the card.
    for (engine::Vec2 p : {engine::Vec2{2, 2}, engine::Vec2{1078, 1918}}) {
        // These points lie 2 units inside two opposite corners of the 1080 by 1920 screen. Here
        // the target must be the overlay itself, so its own picture has to reach past the card.
        EXPECT_EQ(TopmostRaycastTarget(driver.GetRuntime(), p), overlay);
    }

    driver.GetRuntime().LoadScene("Game");
    // Long enough for the scene change and for the five-second countdown, so the close button
    // works afterwards.
    driver.Advance(5.1);
    // The same pointer shows that the overlay was kept through the change, not built anew.
    EXPECT_EQ(driver.Find("AdOverlay"), overlay);
    EXPECT_TRUE(IsUnder(TopmostRaycastTarget(driver.GetRuntime(), PlayButtonCentre()), overlay));
    ASSERT_TRUE(driver.Press("AdOverlay/Card/CloseButton"));
    driver.Frames(1);
    EXPECT_EQ(TopmostRaycastTarget(driver.GetRuntime(), PlayButtonCentre()),
              driver.Find("Screen/PlayButton"));
    EXPECT_EQ(events.back(), "hidden u");
    // Closing the ad must not pass the press on to the button beneath it.
    EXPECT_EQ(plays, 0);
}

TEST_F(LocalAdNetworkTest, SecondShowWhileOneIsUpFailsAndGoneNetworkCallsNothing) {
    Make(AdBehaviour::Fill);
    ads->LoadRewardedAd("u");
    driver.Advance(1.1);
    ads->ShowRewardedAd("u", "", "");
    ads->LoadRewardedAd("u");  // the next ad loads while this one plays
    driver.Advance(1.1);
    EXPECT_EQ(events, (Events{"loaded u", "displayed u", "revenue u", "loaded u"}));
    // A second ad is loaded by now, so the refusal comes from the first one still being up.
    ads->ShowRewardedAd("u", "", "");
    driver.Frames(1);
    EXPECT_EQ(events.back(), "displayFailed u -24");

    ads->LoadRewardedAd("v");
    // The network goes with one load pending and one ad on screen. The six seconds that follow
    // outlast both the load and the countdown, so a timer left behind would show up as another
    // event.
    ads.reset();
    driver.Advance(6);
    EXPECT_EQ(events.back(), "displayFailed u -24");
    EXPECT_EQ(driver.Find("AdOverlay"), nullptr);
}

TEST_F(LocalAdNetworkTest, QuittingWithTheAdUpLeavesTheNetworkNothingFreedToTouch) {
    // At exit the runtime tears down every object, the overlay among them, before the platform
    // goes: the network must see the overlay gone, not keep a pointer to freed memory.
    Make(AdBehaviour::Fill);
    ads->LoadRewardedAd("u");
    driver.Advance(1.1);
    ads->ShowRewardedAd("u", "", "");
    driver.Frames(1);
    ASSERT_TRUE(ads->IsShowing());
    driver.GetRuntime().Shutdown();
    // The network is still alive here and must have noticed that its overlay was destroyed from
    // outside.
    EXPECT_FALSE(ads->IsShowing());
    // The countdown went with the overlay: no reward and no crash when time moves on.
    driver.Advance(6);
    EXPECT_EQ(events, (Events{"loaded u", "displayed u", "revenue u"}));
    // A later ad is not refused as if the old one were still up.
    ads->LoadRewardedAd("u");
    driver.Advance(1.1);
    ads->ShowRewardedAd("u", "", "");
    driver.Frames(1);
    EXPECT_TRUE(ads->IsShowing());
    EXPECT_EQ(events.back(), "revenue u");
    // This time the network is destroyed straight after the shutdown, so its destructor runs with
    // the overlay already gone.
    driver.GetRuntime().Shutdown();
    ads.reset();
}

TEST(DesktopPlatformTeardown, QuitWithTheAdUpInTheOrderOfTheGamesExit) {
    // The exit order of the game: the runtime outlives the platform, and the scene (with every
    // surviving object) is torn down before the platform goes.
    tests::TempDir dir;
    engine::Runtime runtime;
    runtime.RegisterScene("Home", [](engine::Runtime& r) { r.CreateObject("Screen"); });
    {
        DesktopPlatform desktop(runtime, dir.Path(), DeviceOptions{}, AdBehaviour::Fill);
        desktop.Install(runtime);
        ASSERT_TRUE(runtime.LoadSceneNow("Home"));
        AdSdk& ads = *runtime.GetSystem<PlatformLink>().platform.ads;
        ads.LoadRewardedAd("u");
        // 70 ticks of 1/60 s make about 1.17 s, just over the time a load takes.
        for (int i = 0; i < 70; ++i)
            runtime.Tick(1.0 / 60);
        ASSERT_TRUE(ads.IsRewardedAdReady("u"));
        ads.ShowRewardedAd("u", "", "");
        runtime.Tick(1.0 / 60);
        ASSERT_NE(runtime.Find(LocalAdNetwork::kOverlayName), nullptr);
        // The platform is destroyed at the closing brace below, after this shutdown, and the
        // runtime only at the end of the test.
        runtime.Shutdown();
    }
    EXPECT_EQ(runtime.Find(LocalAdNetwork::kOverlayName), nullptr);
}

TEST_F(LocalAdNetworkTest, InitializationCompletesOnTheNextFrame) {
    Make(AdBehaviour::Fill);
    int initialised = 0;
    ads->OnSdkInitialized([&] { initialised++; });
    ads->SetSdkKey("key");
    ads->Initialize();
    EXPECT_EQ(initialised, 0);
    driver.Frames(1);
    EXPECT_EQ(initialised, 1);
    EXPECT_EQ(ads->PlatformName(), "LocalMediation");
}

TEST(AdBehaviourNames, ParseEveryModeAndRejectTheRest) {
    const std::pair<const char*, AdBehaviour> good[] = {{"fill", AdBehaviour::Fill},
                                                        {"nofill", AdBehaviour::NoFill},
                                                        {"fail-load", AdBehaviour::FailLoad},
                                                        {"fail-show", AdBehaviour::FailShow}};
    for (const auto& [text, mode] : good) {
        AdBehaviour parsed = AdBehaviour::Fill;
        std::string error;
        EXPECT_TRUE(ParseAdBehaviour(text, parsed, error)) << text;
        EXPECT_EQ(parsed, mode);
    }
    // The match is exact: "Fill" differs by case, "no-fill" by its hyphen, and "fail" is only the
    // start of two modes.
    for (const char* bad : {"", "Fill", "no-fill", "fail"}) {
        // Starting from NoFill makes a parser that falls back to Fill on bad input show up in the
        // last check.
        AdBehaviour parsed = AdBehaviour::NoFill;
        std::string error;
        EXPECT_FALSE(ParseAdBehaviour(bad, parsed, error));
        EXPECT_NE(error.find("fill, nofill, fail-load or fail-show"), std::string::npos);
        EXPECT_EQ(parsed, AdBehaviour::NoFill);
    }
}

}  // namespace
}  // namespace platform
