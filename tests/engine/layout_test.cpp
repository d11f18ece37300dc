/*
 * Checks how a rectangle's anchors, pivot, offsets, scale and rotation turn into a place in the
 * world, and what a change of parent or sibling order does to it. Each test builds a small tree in
 * its own Runtime, sets the fields through the object's setters and reads the result back in world
 * units. The expected numbers are worked out by hand, with y growing upwards.
 */
#include <gtest/gtest.h>

#include "engine/core/runtime.h"

namespace engine {
namespace {

void ExpectNear(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
}

// The root panel fills the 1000 x 2000 screen, so anchors can be read as fractions of those sizes.
TEST(Layout, AnchorsPivotAndOffsetsPlaceTheRect) {
    Runtime rt;
    rt.SetScreenSize({1000, 2000});
    GameObject* panel = rt.CreateObject("Panel");
    panel->StretchToParent();
    EXPECT_EQ(panel->Size(), (Vec2{1000, 2000}));
    struct Case {
        Vec2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
        Rect world;
    };
    // Centred: the anchor point is (500, 1000) and half the size comes off, giving (400, 950). Top
    // left: 2000 - 20 - 50 gives y = 1930. Stretched: 1000 - 60 gives a width of 940, and 500 -
    // 470 gives x = 30.
    const Case cases[] = {
        // Centred, fixed size.
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {400, 950, 200, 100}},
        // Top-left corner, pivot at its top-left.
        {{0, 1}, {0, 1}, {0, 1}, {10, -20}, {100, 50}, {10, 1930, 100, 50}},
        // Stretched across the width with 30 units of margin each side, bottom band.
        {{0, 0}, {1, 0}, {0.5f, 0}, {0, 40}, {-60, 300}, {30, 40, 940, 300}},
    };
    for (const Case& c : cases) {
        GameObject* o = panel->CreateChild("o");
        o->SetAnchors(c.anchorMin, c.anchorMax);
        o->SetPivot(c.pivot);
        o->SetAnchoredPosition(c.anchored);
        o->SetSizeDelta(c.sizeDelta);
        const Rect r = o->WorldRect();
        EXPECT_NEAR(r.x, c.world.x, 1e-3f);
        EXPECT_NEAR(r.y, c.world.y, 1e-3f);
        EXPECT_NEAR(r.width, c.world.width, 1e-3f);
        EXPECT_NEAR(r.height, c.world.height, 1e-3f);
    }
}

TEST(Layout, NestedScaleAndRotationCompose) {
    Runtime rt;
    GameObject* canvas = rt.CreateObject("Canvas");
    canvas->SetAnchor({0, 0});
    canvas->SetPivot({0, 0});
    canvas->SetLocalScale({0.5f, 0.5f});
    GameObject* a = canvas->CreateChild("a");
    a->SetLocalPosition({100, 100});
    a->SetLocalRotation(90);
    a->SetLocalScale({2, 2});
    GameObject* b = a->CreateChild("b");
    // Step by step: (10, 0) doubled and turned is (0, 20), adding a's position gives (100, 120),
    // and the canvas halves that to (50, 60).
    b->SetLocalPosition({10, 0});
    // Canvas halves, a doubles and turns a quarter: b's x offset becomes +y in the world.
    ExpectNear(b->WorldPosition(), {50, 60});
    ExpectNear(b->WorldToLocal(b->WorldPosition()), {0, 0});
}

TEST(Layout, ReparentingKeepsWorldPlaceScaleAndSize) {
    Runtime rt;
    GameObject* left = rt.CreateObject("Left");
    left->SetLocalPosition({200, 300});
    left->SetLocalScale({1.5f, 1.5f});
    GameObject* right = rt.CreateObject("Right");
    right->SetLocalPosition({800, 1200});
    right->SetLocalScale({0.5f, 0.5f});
    right->SetLocalRotation(30);
    GameObject* card = left->CreateChild("Card");
    card->SetSize({100, 110});
    card->SetLocalPosition({40, -20});
    const Rect before = card->WorldRect();
    // To look the same under the new parent, the card's own scale must become 1.5 / 0.5 = 3 and
    // its rotation must cancel the parent's 30 degrees. Its size stays 100 x 110.
    card->SetParent(right);
    const Rect after = card->WorldRect();
    EXPECT_EQ(card->Parent(), right);
    EXPECT_EQ(right->Child(right->ChildCount() - 1), card);
    EXPECT_NEAR(after.x, before.x, 1e-2f);
    EXPECT_NEAR(after.y, before.y, 1e-2f);
    EXPECT_NEAR(after.width, before.width, 1e-2f);
    EXPECT_NEAR(after.height, before.height, 1e-2f);
    EXPECT_EQ(card->Size(), (Vec2{100, 110}));
}

TEST(Layout, SiblingOrderCanBeChanged) {
    Runtime rt;
    GameObject* parent = rt.CreateObject("P");
    GameObject* a = parent->CreateChild("a");
    GameObject* b = parent->CreateChild("b");
    GameObject* c = parent->CreateChild("c");
    // The order goes from a, b, c to b, c, a, and then to c, b, a.
    a->SetAsLastSibling();
    EXPECT_EQ(parent->Child(0), b);
    EXPECT_EQ(parent->Child(2), a);
    c->SetAsFirstSibling();
    EXPECT_EQ(parent->Child(0), c);
    EXPECT_EQ(a->SiblingIndex(), 2);
}

}  // namespace
}  // namespace engine
