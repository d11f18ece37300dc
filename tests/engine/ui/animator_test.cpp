/*
 * Checks that UI animations move an object while they play and leave it exactly as it was, whether
 * they run out, are cleared or are interrupted by hiding. The fixture records a resting pose, and
 * two helpers compare the current state with it: one expects no difference, the other at least
 * one. Tests map names to animation kinds, set triggers or flags, and advance the driver to a
 * moment inside or after the motion.
 */
#include "engine/ui/animator.h"
#include "engine/ui/button.h"
#include "ui_fixture.h"

namespace engine {
namespace {

class AnimatorTest : public testing::UiFixture {
protected:
    GameObject* badge = Box(canvas, "Badge", {400, 800, 200, 200});
    GameObject* halo = Box(badge, "Halo", {-20, -20, 240, 240}, false);
    Animator* animator = badge->AddComponent<Animator>();
    // Must stay the last member, because its initializer uses the three objects declared above it.
    const RectTransform rest = MakeRest();

    RectTransform MakeRest() {
        // Scale, rotation and alpha start away from their defaults, so an animation that reset to
        // defaults instead of to the prior pose would fail.
        badge->SetLocalScale({1.5f, 1.5f});
        badge->SetLocalRotation(10.0f);
        halo->GetComponent<Image>()->SetAlpha(0.8f);
        animator->glowTarget = halo;
        return badge->rect;
    }
    void ExpectAtRest() {
        // Compared for exact equality, so a value that merely ends up close, such as through
        // accumulated rounding, fails.
        EXPECT_EQ(badge->rect.anchoredPosition, rest.anchoredPosition);
        EXPECT_EQ(badge->rect.localScale, rest.localScale);
        EXPECT_EQ(badge->rect.localRotation, rest.localRotation);
        EXPECT_EQ(halo->rect.localScale, (Vec2{1, 1}));
        EXPECT_EQ(halo->GetComponent<Image>()->color.a, 0.8f);
    }
    // One difference is enough. The halo's scale counts as well, because the glow is aimed at the
    // halo and not at the badge.
    bool Moved() const {
        return !(badge->rect.anchoredPosition == rest.anchoredPosition) ||
               !(badge->rect.localScale == rest.localScale) ||
               badge->rect.localRotation != rest.localRotation ||
               !(halo->rect.localScale == Vec2{1, 1});
    }
};

TEST_F(AnimatorTest, EveryTriggerMovesTheObjectThenPutsItBackExactly) {
    const AnimationKind kinds[] = {AnimationKind::Pulse, AnimationKind::Bounce,
                                   AnimationKind::Shake, AnimationKind::Spin, AnimationKind::Glow};
    for (AnimationKind kind : kinds) {
        animator->MapTrigger("Go", kind);
        animator->SetTrigger("Go");
        // Stops at 40% of the duration, mid-motion; the full duration added below brings the total
        // to 140%, well past the end.
        driver.Advance(Animator::DefaultSeconds(kind) * 0.4);
        EXPECT_TRUE(Moved()) << int(kind);
        EXPECT_TRUE(rt.IsBusy()) << int(kind);
        driver.Advance(Animator::DefaultSeconds(kind));
        EXPECT_FALSE(animator->Playing()) << int(kind);
        ExpectAtRest();
    }
    driver.Frames(1);
    EXPECT_FALSE(rt.IsBusy());
}

TEST_F(AnimatorTest, FlagLoopsUntilClearedAndUnknownNamesDoNothing) {
    animator->MapBool("Focus", AnimationKind::Pulse);
    animator->MapTrigger("Click", AnimationKind::Spin);
    animator->SetTrigger("Nope");
    animator->SetBool("Nope", true);
    EXPECT_FALSE(animator->Playing());
    animator->SetBool("Focus", true);
    animator->SetTrigger("Click");  // both run together
    driver.Advance(3.0);
    EXPECT_TRUE(animator->Playing());
    EXPECT_TRUE(animator->GetBool("Focus"));
    driver.Advance(Animator::DefaultSeconds(AnimationKind::Pulse) * 0.5);  // mid-breath
    EXPECT_TRUE(Moved());
    // No frame is stepped before the checks, so clearing the flag has to restore the pose at once.
    // That nothing is playing also shows that the triggered spin ended by itself.
    animator->SetBool("Focus", false);
    ExpectAtRest();
    EXPECT_FALSE(animator->Playing());
}

TEST_F(AnimatorTest, HidingMidAnimationRestoresAndShowingResumesTheFlag) {
    animator->MapBool("Focus", AnimationKind::Bounce);
    animator->SetBool("Focus", true);
    driver.Advance(0.2);
    // Hiding restores the pose immediately but keeps the flag set, so showing the object starts
    // the loop again without another call.
    badge->SetActive(false);
    ExpectAtRest();
    badge->SetActive(true);
    driver.Advance(0.2);
    EXPECT_TRUE(Moved());
}

TEST_F(AnimatorTest, PulseOnClickStartsFromTheReleasedScale) {
    auto* button = badge->AddComponent<Button>();
    animator->MapTrigger("Click", AnimationKind::Pulse);
    button->AddListener([this] { animator->SetTrigger("Click"); });
    driver.Frames(1);
    // The centre of the badge, whose box starts at 400, 800 and is 200 on a side.
    Tap({500, 900});
    driver.Advance(0.1);
    EXPECT_GT(badge->rect.localScale.x, rest.localScale.x);
    // Had the pulse taken a scale altered by the press as its base, it would put that one back and
    // the final check would fail.
    driver.Advance(1.0);
    ExpectAtRest();
}

}  // namespace
}  // namespace engine
