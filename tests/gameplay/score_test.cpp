/*
 * Checks how clears turn into points, combo levels and stars, and how the screen shows them. The
 * tests tap whole triples, advance the game's time past the score step and compare the rules'
 * score with the text, badges, timeline and score bar of the HUD. Time carries over from one
 * Advance to the next, so most waits are worked out from the 0.5 s between the last tap and the
 * score step and from the 8, 7 and 5 second timelines.
 */
#include <gtest/gtest.h>

#include "gameplay/demo_player.h"
#include "gameplay/game_fixture.h"

namespace game {
namespace {

class ScoreTest : public ::testing::Test {
protected:
    GameController& Ctl() { return fixture.Controller(); }
    // Clears the triple of one kind and lets its score step run.
    void Clear(Type type) {
        // The 0.6 s passes the score step by about 0.1 s, so on return the new timeline has
        // already run that long. Later waits in the tests count from there.
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(fixture.TapKind(type));
        fixture.Advance(0.6);
    }
    // Gives the number of the single lit badge, 0 when none is lit and -1 when several are. A test
    // that expects 2 thus also fails if another badge was left on.
    int ShownBadge() {
        int shown = 0;
        for (int n = 1; n <= 4; ++n) {
            if (fixture.Hud().combo[size_t(n - 1)]->ActiveSelf())
                shown = shown == 0 ? n : -1;
        }
        return shown;
    }
    GameFixture fixture;
};

TEST_F(ScoreTest, QuickClearsChainTheComboAndEachTimelineLastsItsLevelsTime) {
    // What one clear leaves behind: the total score, the badge lit afterwards and how long the
    // timeline it starts will last.
    struct Step {
        int score;
        int badge;
        int seconds;
    };
    // A clear scores three times the combo level it finds: 3, then 6, 9 and 12 more make 3, 9, 18
    // and 30. The level stops at 4, so the third and fourth clears light the same badge.
    const std::vector<Step> chain{{3, 2, 8}, {9, 3, 7}, {18, 4, 5}, {30, 4, 5}};
    // Each length needs a new game, because letting the timeline run out to measure it also breaks
    // the chain.
    for (size_t length = 1; length <= chain.size(); ++length) {
        SCOPED_TRACE(std::to_string(length) + " clears");
        GameFixture fresh;
        fresh.SetKinds(4);
        ASSERT_TRUE(fresh.OpenFlat(12));
        for (size_t i = 0; i < length; ++i) {
            for (int k = 0; k < 3; ++k)
                ASSERT_TRUE(fresh.TapKind(Type(i)));
            fresh.Advance(0.6);
            EXPECT_EQ(fresh.Rules().Score(), chain[i].score);
            EXPECT_EQ(fresh.Hud().txtScore->text, std::to_string(chain[i].score));
            EXPECT_TRUE(fresh.Hud().combo[size_t(chain[i].badge - 1)]->ActiveSelf());
        }
        if (length == chain.size())
            break;  // the board is empty: the level ends and stops the timeline
        // About 0.1 s of the timeline is used up by now. For 8 s the next wait brings it to 7.8 s,
        // still running, and the one after to 8.2 s, run out.
        const int seconds = chain[length - 1].seconds;
        // The timeline started at the score step, 0.5 s after the last tap.
        fresh.Advance(seconds - 0.3);
        EXPECT_GT(fresh.Rules().ComboLevel(), 1);
        EXPECT_GT(fresh.Hud().fillTimeline->fillAmount, 0.0f);
        fresh.Advance(0.4);
        EXPECT_EQ(fresh.Rules().ComboLevel(), 1);
        EXPECT_TRUE(fresh.Hud().combo[0]->ActiveSelf());
        EXPECT_FALSE(fresh.Hud().combo[1]->ActiveSelf());
        // These figures count how often each level was reached, and running out takes nothing
        // back. Three clears reach x2, x3 and x4 once each.
        const rules::Figures f = fresh.Rules().GetFigures();
        const int x[3] = {f.x2, f.x3, f.x4};
        EXPECT_EQ(x[0], 1);
        EXPECT_EQ(x[1], length >= 2 ? 1 : 0);
        EXPECT_EQ(x[2], length >= 3 ? int(length) - 2 : 0);
    }
}

TEST_F(ScoreTest, ARunOutTimelineMakesTheNextClearScoreThreeAgain) {
    fixture.SetKinds(3);
    ASSERT_TRUE(fixture.OpenFlat(9));
    Clear(Type::Apple);
    // With the 0.1 s already gone this makes 8.3 s, past the 8 s of level 2. The next clear then
    // scores 3 for a total of 6, and reaches x2 a second time.
    fixture.Advance(8.2);
    EXPECT_EQ(fixture.Rules().ComboLevel(), 1);
    EXPECT_EQ(ShownBadge(), 1);
    Clear(Type::Dango);
    EXPECT_EQ(fixture.Rules().Score(), 6);
    EXPECT_EQ(fixture.Rules().GetFigures().x2, 2);
}

TEST_F(ScoreTest, APausedTimelineFreezesAndContinuesWhereItStood) {
    fixture.SetKinds(3);
    ASSERT_TRUE(fixture.OpenFlat(9));
    Clear(Type::Apple);
    fixture.Advance(2.0);
    fixture.Hud().Pause();
    const float frozen = fixture.Hud().fillTimeline->fillAmount;
    fixture.Advance(20.0);
    EXPECT_FLOAT_EQ(fixture.Hud().fillTimeline->fillAmount, frozen);
    EXPECT_EQ(fixture.Rules().ComboLevel(), 2);
    // Opening the Game popup sets the timeline going again. It had used about 2.1 of its 8 s, so
    // 5.5 s more leaves it running with 0.4 s to go, and the last 0.6 s ends it.
    Ctl().view->OpenPopup(UIPopups::Game);
    fixture.Advance(5.5);
    EXPECT_EQ(fixture.Rules().ComboLevel(), 2);
    EXPECT_EQ(ShownBadge(), 2);
    fixture.Advance(0.6);
    EXPECT_EQ(fixture.Rules().ComboLevel(), 1);
    EXPECT_EQ(ShownBadge(), 1);
}

TEST_F(ScoreTest, TheBarLightsTheStarsTheRulesEarnAboveTheLowerBoundOfTheirBand) {
    // The first level of 30 cards: bands 30-40, 41-60, 61-90 of 90.
    fixture.SetKinds(10);
    ASSERT_TRUE(fixture.OpenFlat(30));
    GameScene& hud = fixture.Hud();
    // Three points a card: 30 cards make 90. The bar is 300 wide and starts at -150, so the first
    // marker, at 30 of 90, stands at -50.
    EXPECT_FLOAT_EQ(fixture.Rules().Bands().maxScore, 90.0f);
    EXPECT_FLOAT_EQ(hud.starMarkers[0]->LocalPosition().x, -150.0f + 300.0f * 30.0f / 90.0f);
    EXPECT_FLOAT_EQ(hud.starMarkers[1]->LocalPosition().x, -150.0f + 300.0f * 41.0f / 90.0f);
    EXPECT_FLOAT_EQ(hud.starMarkers[2]->LocalPosition().x, -150.0f + 300.0f * 61.0f / 90.0f);
    struct Case {
        int score;
        StarLevel star;
    };
    // A chain of four clears, the timeline left to run out, then a chain of five.
    const Case cases[] = {{3, StarLevel::none},  {9, StarLevel::none}, {18, StarLevel::none},
                          {30, StarLevel::none}, {33, StarLevel::one}, {39, StarLevel::one},
                          {48, StarLevel::two},  {60, StarLevel::two}, {72, StarLevel::three}};
    // Kinds are cleared in order, one triple each, so the nine cases use nine of the ten kinds and
    // the level does not end.
    int kind = 0;
    for (const Case& k : cases) {
        // The fourth clear left a 5 s timeline; 6 s lets it run out, and the chain starts again
        // with 3 points, from 30 to 33. Reaching 30 exactly earns no star, while 33 earns the
        // first.
        if (kind == 4)
            fixture.Advance(6.0);
        Clear(Type(kind++));
        EXPECT_EQ(fixture.Rules().Score(), k.score);
        EXPECT_EQ(StarLevel(int(fixture.Rules().Stars())), k.star) << k.score;
        int lit = 0;
        for (engine::GameObject* star : hud.stars)
            lit += star->ActiveSelf() ? 1 : 0;
        EXPECT_EQ(lit, int(k.star)) << k.score;
        EXPECT_FLOAT_EQ(hud.targetfill, float(k.score) / 90.0f);
    }
}

// The rules count a triple's points a flight and a shrink after its tap, and the screen shows
// them on the frame that reaches that time (give or take a microsecond), whether the tap came
// between frames (a press) or inside one (the demo player, from its update).
TEST_F(ScoreTest, ATriplesPointsShowAFlightAndAShrinkAfterItsTapHoweverTheTapCame) {
    for (const bool inFrame : {false, true}) {
        SCOPED_TRACE(inFrame ? "a tap inside a frame" : "a press between frames");
        GameFixture fresh;
        ASSERT_TRUE(fresh.Open(GameMode::Adventure, LevelFixture("three_free.json")));
        GameController& c = fresh.Controller();
        if (inFrame) {
            // The demo player taps from its own update while the frames below run, so here nothing
            // is tapped before the loop.
            fresh.game.driver.Find("Game")->AddComponent<DemoPlayer>(c)->tapInterval = 0.05f;
        } else {
            for (int id = 0; id < 3; ++id)
                ASSERT_TRUE(fresh.Tap(fresh.Board().CardOf(id)));
        }
        double tapAt = -1;
        double shownAt = -1;
        // Bounded at 240 frames, so points that never show fail the assertions below instead of
        // hanging the test. A negative time means not seen yet.
        for (int frame = 0; frame < 240 && shownAt < 0; ++frame) {
            // Between frames the game time is the last frame's, the one a tap then is taken at.
            if (tapAt < 0 && c.tempCard.size() == 3)
                tapAt = c.GameTime();
            // The triple is looked for on both sides of the frame. A press is found before it, at
            // the time the press was taken, and a tap made inside the frame is found after it, at
            // that frame's own time. Looking only afterwards would date a press one frame late.
            fresh.game.driver.Frames(1);
            if (tapAt < 0 && c.tempCard.size() == 3)
                tapAt = c.GameTime();
            if (fresh.Hud().txtScore->text == "3")
                shownAt = c.GameTime();
        }
        ASSERT_GE(tapAt, 0.0);
        ASSERT_GE(shownAt, 0.0);
        // The points may show from this moment on, less the microsecond of tolerance, and before
        // one more frame of 1/60 s has passed.
        const double step = double(c.model.timeMovingCard) + double(c.model.timeDestroyCard);
        EXPECT_GE(shownAt - tapAt, step - 1e-6) << "not before its time";
        EXPECT_LT(shownAt - tapAt, step + 1.0 / 60.0) << "and on its first frame";
    }
}

TEST_F(ScoreTest, TheBarGrowsAStepAFrameTowardsItsTargetAndMayPassItsEnd) {
    fixture.SetKinds(3);
    ASSERT_TRUE(fixture.OpenFlat(9));
    GameScene& hud = fixture.Hud();
    Ctl().ShowScoreAndStars(45);  // half of the first level's 90
    fixture.game.driver.Frames(10);
    // The bar gains 0.005 a frame: ten frames give 0.05, which is 15 of the full 300 in width. Its
    // centre lies half that width from the left end, so that end stays in place.
    EXPECT_NEAR(hud.currentfill, 0.05f, 1e-4f);
    EXPECT_NEAR(hud.fillScore->Size().x, 15.0f, 0.01f);
    EXPECT_NEAR(hud.fillScore->LocalPosition().x, -150.0f + 7.5f, 0.01f);
    EXPECT_FLOAT_EQ(hud.fillScore->Size().y, 32.0f);
    fixture.game.driver.Frames(200);
    EXPECT_FLOAT_EQ(hud.currentfill, 0.5f);
    // 135 of 90 is a target of 1.5. From 0.5 that takes 200 frames, and the width then reaches
    // 450, past the bar's 300, as nothing clamps it.
    Ctl().ShowScoreAndStars(135);
    fixture.game.driver.Frames(300);
    EXPECT_FLOAT_EQ(hud.currentfill, 1.5f);
    EXPECT_NEAR(hud.fillScore->Size().x, 450.0f, 0.01f);
}

}  // namespace
}  // namespace game
