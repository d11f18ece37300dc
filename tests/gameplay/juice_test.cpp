/*
 * Plays real taps on a flat board, or on a small stacked one, and checks the short visual effects
 * that answer them: floating points, timeline colour, card glow, tray shake and badge pulse. The
 * tests share one GameFixture per test, which boots the game, and time moves only through its
 * Advance. An effect is therefore sampled at chosen moments: early enough to be running, then late
 * enough to be over. Triples score some time after their third tap, so the checks wait for that
 * step before they read points, fill or combo.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/render/draw_list.h"
#include "engine/ui/text.h"
#include "gameplay/game_fixture.h"

namespace game {
namespace {

constexpr Type A = Type::Apple;

class JuiceTest : public ::testing::Test {
protected:
    // A failed assertion here leaves only this helper, not the test that called it. Seven kinds
    // are set because the tray test needs seven different cards.
    void OpenFlat() {
        fixture.SetKinds(7);
        ASSERT_TRUE(fixture.OpenFlat(21));
    }
    // Three of a kind into the tray, then long enough for the score step to restart the timeline.
    void MakeTriple(Type type) {
        // The taps are 0.3 s apart and 1.0 s follows, so 1.3 s pass after the third tap.
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(fixture.TapKind(type));
            fixture.Advance(0.3);
        }
        fixture.Advance(1.0);
    }
    GameFixture fixture;
};

TEST_F(JuiceTest, EachClearedTripleFloatsItsPointsAndComboLevelUpFromTheTray) {
    OpenFlat();
    engine::GameObject* effects = fixture.Hud().effects;
    ASSERT_NE(effects, nullptr);
    auto floats = [effects] {
        std::vector<engine::GameObject*> found;
        for (size_t i = 0; i < effects->ChildCount(); ++i) {
            // A label that is being destroyed can still be among the children, so it is left out
            // of the count.
            if (effects->Child(i)->Name() == "FloatScore" && !effects->Child(i)->IsDestroying())
                found.push_back(effects->Child(i));
        }
        return found;
    };
    // A missing part yields "(none)", so the absence of a combo line can be compared like any
    // other text.
    auto text = [](engine::GameObject* label, const char* part) {
        engine::GameObject* o = label->FindChild(part);
        return o ? o->GetComponent<engine::Text>()->text : std::string("(none)");
    };
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(fixture.TapKind(A));
    // Long enough for the triple to score and its label to appear, short enough to catch that
    // label before it goes.
    fixture.Advance(0.55);
    ASSERT_EQ(floats().size(), 1u);
    engine::GameObject* first = floats()[0];
    EXPECT_EQ(text(first, "Points"), "+3");
    EXPECT_EQ(text(first, "Combo"), "(none)") << "no combo level on the first clear";
    const engine::Rect tray =
        fixture.Controller().firstSlot->Parent()->FindChild("Frames/Panel")->WorldRect();
    // World y grows upwards: the start must lie between the tray's lower edge and 60 units above
    // its upper edge, and any later rise shows as a larger y.
    const float startY = first->WorldPosition().y;
    EXPECT_GT(startY, tray.y);
    EXPECT_LT(startY, tray.y + tray.height + 60) << "it starts at the tray";

    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(fixture.TapKind(Type::Dango));
    fixture.Advance(0.55);
    ASSERT_EQ(floats().size(), 2u) << "the first still rises";
    EXPECT_GT(first->WorldPosition().y, startY);
    // The second clear pays 6 where the first paid 3, in step with its x2. The labels keep child
    // order, so the newer one is at index 1.
    EXPECT_EQ(text(floats()[1], "Points"), "+6");
    EXPECT_EQ(text(floats()[1], "Combo"), "Combo x2");
    fixture.Advance(1.0);
    EXPECT_TRUE(floats().empty()) << "they go once risen";
}

TEST_F(JuiceTest, TheComboTimelineWarmsAsItDrains) {
    OpenFlat();
    GameScene& hud = fixture.Hud();
    engine::Image* fill = hud.fillTimeline;
    ASSERT_NE(fill, nullptr);
    MakeTriple(A);
    ASSERT_GT(fill->fillAmount, 0.5f);
    EXPECT_EQ(fill->color, hud.timelineColor);

    // Draining in single frames stops just below 0.08 instead of jumping past zero. The cap of
    // 2000 frames, about 33 s, ends the loop if the fill never drops, and the two assertions after
    // it then fail.
    for (int i = 0; i < 2000 && fill->fillAmount > 0.08f; ++i)
        fixture.Advance(1.0 / 60.0);
    ASSERT_GT(fill->fillAmount, 0.0f);
    ASSERT_LT(fill->fillAmount, 0.1f);
    // Most of the way to the warning colour, and clearly warm rather than green.
    const engine::Color warm = fill->color;
    EXPECT_GT(warm.r, 0.85f);
    EXPECT_LT(warm.g, 0.55f);
    // Near full the colour is exactly the normal one, and at zero exactly the warning one; the
    // blend lies in between.
    EXPECT_EQ(hud.TimelineColorAt(0.9f), hud.timelineColor);
    EXPECT_EQ(hud.TimelineColorAt(0.0f), hud.timelineWarmColor);
}

TEST_F(JuiceTest, ACardUncoveredByATapGlowsBrieflyAndCardsFreeAtTheStartDoNot) {
    fixture.SetKinds(2);
    ASSERT_TRUE(fixture.Open(GameMode::Adventure, LevelFixture("shared_six.json")));
    Cards& board = fixture.Board();
    auto glowShown = [&](int id) {
        const Card* card = board.map[size_t(id)];
        return card->glow && card->glow->Object().ActiveInHierarchy();
    };
    // The cards that lie free from the deal get their chance to glow here, before any tap.
    fixture.Advance(0.2);
    for (int id = 0; id < 6; ++id)
        EXPECT_FALSE(glowShown(id)) << id;

    // 5 covers 3 and 4; 1 stays under 3 and 4.
    ASSERT_TRUE(fixture.Tap(board.map[5]));
    // One frame is enough for the glow to start, and its alpha then is the reference for the fade.
    fixture.Advance(1.0 / 60.0);
    EXPECT_TRUE(glowShown(3));
    EXPECT_TRUE(glowShown(4));
    EXPECT_FALSE(glowShown(1));
    EXPECT_FALSE(glowShown(0));
    const float early = board.map[3]->glow->color.a;
    fixture.Advance(0.2);
    EXPECT_LT(board.map[3]->glow->color.a, early) << "the glow fades";
    // By now about 0.52 s have passed since the tap, and the glow must be switched off while the
    // card itself stays tappable.
    fixture.Advance(0.3);
    EXPECT_FALSE(glowShown(3));
    EXPECT_FALSE(glowShown(4));
    EXPECT_TRUE(board.map[3]->Interactable());
}

TEST_F(JuiceTest, AFadingGlowIsDrawnOverTheBoardsCachedPictureWhichStaysAsItWas) {
    fixture.SetKinds(2);
    ASSERT_TRUE(fixture.Open(GameMode::Adventure, LevelFixture("shared_six.json")));
    Cards& board = fixture.Board();
    fixture.Advance(0.2);
    ASSERT_TRUE(fixture.Tap(board.map[5]));
    fixture.Advance(1.0 / 60.0);
    const engine::Image* glow = board.map[3]->glow;
    ASSERT_TRUE(glow && glow->Object().ActiveInHierarchy());

    // The board is drawn from a cached layer, and a fading image inside it would change that
    // layer's content on each frame. The glow must therefore be among the frame's own commands and
    // absent from the layer's.
    engine::Runtime& rt = fixture.game.driver.GetRuntime();
    // The board's cached layer, and whether the frame draws the glow outside of it.
    auto look = [&](bool* glowOutside) {
        engine::DrawList list;
        engine::BuildDrawList(rt, list);
        const engine::DrawLayer* layer = nullptr;
        for (const engine::DrawLayer& l : list.layers) {
            if (l.objectId == board.Object().Id())
                layer = &l;
        }
        EXPECT_NE(layer, nullptr);
        // The shape is compared by address, so only this very glow matches, not another image with
        // an equal shape.
        auto draws = [&](const std::vector<engine::DrawCommand>& commands) {
            return std::any_of(commands.begin(), commands.end(), [&](const engine::DrawCommand& c) {
                return c.shape == &glow->sprite.shape;
            });
        };
        *glowOutside = draws(list.commands) && layer && !draws(layer->commands);
        // The hash stands for the cached picture; equal hashes before and after mean it was left
        // alone.
        return layer ? layer->hash : 0;
    };
    bool outside = false;
    const uint64_t before = look(&outside);
    EXPECT_TRUE(outside);
    const float early = glow->color.a;
    fixture.Advance(0.1);
    // Without a visible fade between the two looks, an unchanged hash would prove nothing.
    ASSERT_LT(glow->color.a, early);
    EXPECT_EQ(look(&outside), before) << "the fade leaves the board's picture as it was";
    EXPECT_TRUE(outside);
}

TEST_F(JuiceTest, TheTrayFramesShakeBrieflyWhenTheTrayFillsAndComeBackToRest) {
    OpenFlat();
    GameScene& hud = fixture.Hud();
    engine::GameObject* frames = hud.full7Slot->Parent()->FindChild("Frames");
    ASSERT_NE(frames, nullptr);
    const engine::Vec2 rest = frames->rect.anchoredPosition;
    const engine::Vec2 outlineRest = hud.full7Slot->rect.anchoredPosition;
    // Six different kinds form no triple, so six of the seven places are taken and one is free.
    for (Type t : {A, Type::Dango, Type::Carrot, Type::Moon, Type::Star, Type::Grape})
        ASSERT_TRUE(fixture.TapKind(t));
    fixture.Advance(0.4);
    EXPECT_EQ(frames->rect.anchoredPosition, rest) << "a tray that still has room keeps still";

    ASSERT_TRUE(fixture.TapKind(Type::Heart));
    ASSERT_EQ(fixture.Rules().GetEnd(), rules::End::Lost);
    float reach = 0.0f;
    float apart = 0.0f;
    // Eighteen frames cover 0.3 s of the shake, sampled one by one because a single late reading
    // could hit a moment when the frames cross their rest position.
    for (int frame = 0; frame < 18; ++frame) {
        fixture.Advance(1.0 / 60.0);
        const float dx = frames->rect.anchoredPosition.x - rest.x;
        reach = std::max(reach, std::abs(dx));
        // The outline has its own rest position, so the two are compared by how far each has
        // moved, not by where they are.
        apart =
            std::max(apart, std::abs(hud.full7Slot->rect.anchoredPosition.x - outlineRest.x - dx));
        EXPECT_EQ(frames->rect.anchoredPosition.y, rest.y);
    }
    EXPECT_GT(reach, 4.0f);
    EXPECT_LT(apart, 0.01f) << "the red outline moves with the frames";
    // Half a second after the first sampled frame both must be back exactly, with no drift left
    // over.
    fixture.Advance(0.2);
    EXPECT_EQ(frames->rect.anchoredPosition, rest);
    EXPECT_EQ(hud.full7Slot->rect.anchoredPosition, outlineRest);
}

TEST_F(JuiceTest, TheComboBadgePulsesOnceWhenTheComboLevelRises) {
    OpenFlat();
    GameScene& hud = fixture.Hud();
    // x2, x3 and x4 each rise; a fourth triple stays at x4.
    const std::pair<Type, int> steps[] = {
        {A, 2}, {Type::Dango, 3}, {Type::Carrot, 4}, {Type::Moon, 4}};
    for (const auto& [type, level] : steps) {
        SCOPED_TRACE(level);
        // Read before the taps, while the shown level is still the old one. For the fourth triple
        // it is 4 already, so nothing rises.
        const bool rises = hud.comboShown < level;
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(fixture.TapKind(type));
            fixture.Advance(0.2);
        }
        // Frame by frame up to the score step, which refills the timeline.
        float fill = hud.fillTimeline->fillAmount;
        bool restarted = false;
        // The fill only drops between triples, so a frame that ends higher than the one before
        // marks the score step. The search gives up after 180 frames, or 3 s.
        for (int frame = 0; frame < 180 && !restarted; ++frame) {
            fixture.Advance(1.0 / 60.0);
            restarted = hud.fillTimeline->fillAmount > fill;
            fill = hud.fillTimeline->fillAmount;
        }
        ASSERT_TRUE(restarted);
        // Badges are indexed from x1, so level 2 is at index 1.
        engine::GameObject* badge = hud.combo[size_t(level - 1)];
        ASSERT_TRUE(badge->ActiveSelf());
        float widest = badge->rect.localScale.x;
        for (int frame = 0; frame < 30; ++frame) {
            fixture.Advance(1.0 / 60.0);
            widest = std::max(widest, badge->rect.localScale.x);
        }
        if (rises)
            EXPECT_GT(widest, 1.15f);
        else
            EXPECT_EQ(widest, 1.0f);
        EXPECT_EQ(badge->rect.localScale, (engine::Vec2{1, 1})) << "back to rest";
    }
}

}  // namespace
}  // namespace game
