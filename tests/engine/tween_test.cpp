/*
 * Checks the tween system on a simulated clock: easing curves, replacement, pausing, stopping,
 * delays and unscaled time. Tests start tweens on a shared object, advance the driver part of the
 * way or past the end, then compare the object's transform or fill. Completion callbacks bump
 * local counters, which separate a tween that finished from one that was stopped or lost its
 * target.
 */
#include <gtest/gtest.h>

#include "engine/backend/null/test_driver.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"

namespace engine {
namespace {

class TweenTest : public ::testing::Test {
protected:
    TestDriver driver;
    // Declaration order matters from here on: the runtime comes from the driver, the tweener from
    // the runtime, and the shared object is created through the runtime.
    Runtime& rt = driver.GetRuntime();
    Tweener& tweens = rt.GetSystem<Tweener>();
    GameObject* card = MakeAtOrigin("Card");

    GameObject* MakeAtOrigin(const char* name) {
        GameObject* o = rt.CreateObject(name);
        o->SetLocalPosition({0, 0});
        return o;
    }
};

TEST_F(TweenTest, EasingsStartAtZeroEndAtOneAndOutBackOvershoots) {
    for (Ease e : {Ease::Linear, Ease::OutQuad, Ease::InOutQuad, Ease::OutBack}) {
        EXPECT_FLOAT_EQ(Evaluate(e, 0), 0);
        EXPECT_FLOAT_EQ(Evaluate(e, 1), 1);
    }
    // OutQuad is 1 - (1 - t)^2, so 0.5 gives 0.75; the first half of InOutQuad is 2t^2, so 0.25
    // gives 0.125.
    EXPECT_FLOAT_EQ(Evaluate(Ease::OutQuad, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::InOutQuad, 0.25f), 0.125f);
    EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1.0f);
}

TEST_F(TweenTest, ReplacedPositionTweenEndsAtNewTargetAndItsCompletionRunsOnce) {
    int firstDone = 0, secondDone = 0;
    std::vector<int> order;
    tweens.MoveLocal(card, {100, 0}, 0.2f).OnComplete([&] {
        firstDone++;
        order.push_back(1);
    });
    driver.Advance(0.1);
    const float midway = card->LocalPosition().x;
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 100);
    tweens.MoveLocal(card, {0, 300}, 0.2f).OnComplete([&] {
        secondDone++;
        order.push_back(2);
    });
    driver.Advance(0.1);
    // At 0.2 s the first tween would have ended by itself. Its completion has moved to the
    // replacement and runs when that one ends, before the replacement's own.
    EXPECT_EQ(firstDone, 0) << "the replaced completion waits for its replacement";
    driver.Advance(0.5);
    // x ends at 0, not 100, so nothing of the replaced target remains.
    EXPECT_EQ(card->LocalPosition(), (Vec2{0, 300}));
    EXPECT_EQ(firstDone, 1);
    EXPECT_EQ(secondDone, 1);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, DifferentPropertiesOfOneTargetRunTogether) {
    tweens.MoveLocal(card, {50, 50}, 0.2f);
    tweens.ScaleTo(card, {2, 2}, 0.2f);
    tweens.RotateTo(card, 90, 0.2f);
    Image* fill = card->AddComponent<Image>();
    tweens.FillTo(fill, 0, 0.2f, Ease::Linear);
    // Runs past the shared 0.2 s, so the end values can be compared without a tolerance.
    driver.Advance(0.25);
    EXPECT_EQ(card->LocalPosition(), (Vec2{50, 50}));
    EXPECT_EQ(card->rect.localScale, (Vec2{2, 2}));
    EXPECT_FLOAT_EQ(card->rect.localRotation, 90);
    EXPECT_FLOAT_EQ(fill->fillAmount, 0);
}

TEST_F(TweenTest, PauseKeepsRemainingTimeAndResumeFinishesOnSchedule) {
    Image* image = card->AddComponent<Image>();
    image->SetFillAmount(0);
    // A reference to the live field, so each later check reads the current value.
    const float& fill = image->fillAmount;
    int done = 0;
    tweens.FillTo(image, 1, 1.0f, Ease::Linear).OnComplete([&] { done++; });
    driver.Advance(0.5);
    // One frame moves this one-second fill by about 0.017, so the tolerance allows for roughly one
    // frame of error.
    EXPECT_NEAR(fill, 0.5f, 0.02f);
    tweens.Pause(card);
    EXPECT_FALSE(tweens.IsBusy());
    driver.Advance(3);
    EXPECT_NEAR(fill, 0.5f, 0.02f);
    EXPECT_EQ(done, 0);
    tweens.Resume(card);
    // Time spent paused does not count: 0.5 + 0.45 = 0.95 s is still short of the 1 s duration,
    // and the next 0.1 s passes it.
    driver.Advance(0.45);
    EXPECT_EQ(done, 0);
    driver.Advance(0.1);
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(fill, 1);
}

TEST_F(TweenTest, StoppingRunsNoCompletion) {
    GameObject* other = rt.CreateObject("Other");
    int done = 0;
    tweens.MoveLocal(card, {10, 10}, 0.2f).OnComplete([&] { done++; });
    tweens.ScaleTo(other, {3, 3}, 0.2f).OnComplete([&] { done++; });
    tweens.Stop(card);
    // Stopping one target leaves tweens on other objects running.
    EXPECT_TRUE(tweens.IsTweening(other));
    tweens.StopAll();
    driver.Advance(1);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, TweensOfADestroyedObjectEndSilently) {
    int done = 0;
    tweens.MoveLocal(card, {10, 10}, 0.5f).OnComplete([&] { done++; });
    driver.Advance(0.1);
    card->Destroy();
    driver.Advance(1);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, WorldPositionTweenArrivesUnderAScaledParent) {
    GameObject* board = rt.CreateObject("Board");
    board->SetLocalPosition({500, 500});
    board->SetLocalScale({0.5f, 0.5f});
    GameObject* tile = board->CreateChild("Tile");
    // The parent is offset and halved, so a world distance of 400 is a local one of 800. Writing
    // the world target straight into the local position would miss it.
    tweens.MoveWorld(tile, {100, 900}, 0.2f);
    driver.Advance(0.3);
    EXPECT_NEAR(tile->WorldPosition().x, 100, 1e-3);
    EXPECT_NEAR(tile->WorldPosition().y, 900, 1e-3);
}

TEST_F(TweenTest, DelayedTweenWaitsThenMovesAndUnscaledIgnoresTimeScale) {
    tweens.MoveLocal(card, {100, 0}, 0.1f, Ease::Linear).SetDelay(0.5f);
    // 0.4 s is still inside the 0.5 s delay; 0.7 s in total is past delay plus duration, 0.6 s.
    driver.Advance(0.4);
    EXPECT_EQ(card->LocalPosition(), (Vec2{0, 0}));
    driver.Advance(0.3);
    EXPECT_EQ(card->LocalPosition(), (Vec2{100, 0}));

    rt.SetTimeScale(0);
    GameObject* popup = rt.CreateObject("Popup");
    popup->SetLocalScale({0, 0});
    // With the time scale at zero, this tween can finish only because it runs on unscaled time.
    tweens.ScaleTo(popup, {1, 1}, 0.1f).SetUnscaled();
    driver.Advance(0.2);
    EXPECT_EQ(popup->rect.localScale, (Vec2{1, 1}));
}

}  // namespace
}  // namespace engine
