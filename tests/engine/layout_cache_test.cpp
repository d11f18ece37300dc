// Objects keep their rectangle, transforms and active state from one change to the next. These
// tests change a tree in every way that moves something and compare each object with a layout
// worked out afresh from the rect fields up to the root.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/backend/null/test_driver.h"

namespace engine {
namespace {

// Recurses up to an object without a parent, whose size is its size delta alone because it is
// measured against an empty rectangle. The result lies in the object's own space with the pivot at
// the origin. With the row's anchors, pivot (0.5, 1) and size delta (-100, 300), a parent 1920
// units wide gives a size of 1820 x 300 and the rectangle (-910, -300, 1820, 300).
Rect FreshLocalRect(const GameObject& o) {
    const Rect pr = o.Parent() ? FreshLocalRect(*o.Parent()) : Rect{};
    const RectTransform& r = o.rect;
    const Vec2 size = Scale(r.anchorMax - r.anchorMin, pr.Size()) + r.sizeDelta;
    return {-r.pivot.x * size.x, -r.pivot.y * size.y, size.x, size.y};
}

// The pivot picks one point between the two anchors, so anchors (0, 1) and (1, 1) with pivot (0.5,
// 1) give (0.5, 1), the middle of the parent's top edge. Adding pr.Min() turns that into an offset
// from the parent's pivot, which is the origin the parent's own matrix works from. The parent's
// matrix goes on the left, so the local one is applied first.
Affine FreshLocalToWorld(const GameObject& o) {
    const Rect pr = o.Parent() ? FreshLocalRect(*o.Parent()) : Rect{};
    const RectTransform& r = o.rect;
    const Vec2 anchor = r.anchorMin + Scale(r.anchorMax - r.anchorMin, r.pivot);
    const Vec2 position = pr.Min() + Scale(anchor, pr.Size()) + r.anchoredPosition;
    const Affine local = Affine::Trs(position, r.localRotation, r.localScale);
    return o.Parent() ? FreshLocalToWorld(*o.Parent()) * local : local;
}

// Walks the objects' own flags from the object itself to the root, so one inactive ancestor is
// enough to make it inactive.
bool FreshActive(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->Parent()) {
        if (!p->ActiveSelf())
            return false;
    }
    return true;
}

// Notes whether its object counts as active when it is told it became active or inactive.
class ActiveProbe : public Component {
public:
    // Entries keep the order of the callbacks. A question mark means the hierarchy state read
    // inside the callback disagreed with the callback being run.
    std::vector<std::string> seen;
    void OnEnable() override { seen.push_back(Object().ActiveInHierarchy() ? "on" : "on?"); }
    void OnDisable() override { seen.push_back(Object().ActiveInHierarchy() ? "off?" : "off"); }
};

// A scaled canvas over the screen; a stretched panel with a rotated row holding a card with a
// stretched face, and a second, scaled branch to move things into.
struct Tree {
    // At scale 0.5 the 2000 x 4000 canvas spans the 1000 x 2000 screen, and one canvas unit is
    // half a world unit. The tree mixes stretching, rotation, uneven scale and fixed sizes, so a
    // change high up reaches the face by way of both sizes and matrices.
    Tree() {
        rt.SetScreenSize({1000, 2000});
        canvas = rt.CreateObject("Canvas");
        canvas->SetAnchor({0, 0});
        canvas->SetPivot({0, 0});
        canvas->SetSizeDelta({2000, 4000});
        canvas->SetLocalScale({0.5f, 0.5f});
        panel = canvas->CreateChild("Panel");
        panel->StretchToParent();
        panel->SetOffsets({40, 60}, {-40, -60});
        row = panel->CreateChild("Row");
        row->SetAnchors({0, 1}, {1, 1});
        row->SetPivot({0.5f, 1});
        row->SetSizeDelta({-100, 300});
        row->SetLocalRotation(10);
        card = row->CreateChild("Card");
        card->SetSize({100, 110});
        card->SetLocalPosition({-200, -150});
        face = card->CreateChild("Face");
        face->StretchToParent();
        face->SetOffsets({3, 9}, {-3, -3});
        other = canvas->CreateChild("Other");
        other->SetSize({400, 400});
        other->SetLocalPosition({700, 500});
        other->SetLocalScale({1.5f, 0.75f});
        other->SetLocalRotation(-30);
    }

    // The object pointers and the rt reference belong to this tree's own driver, so a
    // member-by-member copy would go on pointing into the first tree.
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    std::vector<GameObject*> All() { return {canvas, panel, row, card, face, other}; }

    // Reads every cached value, so that a change afterwards has caches to make stale.
    void Prime() {
        for (GameObject* o : All()) {
            (void)o->WorldRect();
            (void)o->LocalToWorld();
        }
    }

    // The rectangles must match exactly, while the matrix entries may differ by the few last-place
    // units that EXPECT_FLOAT_EQ allows. The trace names both the case and the object, since one
    // change is checked on six objects.
    void ExpectFresh(const char* what) {
        for (GameObject* o : All()) {
            SCOPED_TRACE(std::string(what) + ": " + o->Name());
            const Rect local = FreshLocalRect(*o);
            const Affine world = FreshLocalToWorld(*o);
            EXPECT_EQ(o->LocalRect(), local);
            const Affine& m = o->LocalToWorld();
            EXPECT_FLOAT_EQ(m.a, world.a);
            EXPECT_FLOAT_EQ(m.b, world.b);
            EXPECT_FLOAT_EQ(m.c, world.c);
            EXPECT_FLOAT_EQ(m.d, world.d);
            EXPECT_FLOAT_EQ(m.tx, world.tx);
            EXPECT_FLOAT_EQ(m.ty, world.ty);
            EXPECT_EQ(o->ActiveInHierarchy(), FreshActive(*o));
        }
    }

    // Must stay declared before rt, which is bound from it; both are ready before the
    // constructor's body starts to build objects.
    TestDriver driver;
    Runtime& rt = driver.GetRuntime();
    GameObject* canvas = nullptr;
    GameObject* panel = nullptr;
    GameObject* row = nullptr;
    GameObject* card = nullptr;
    GameObject* face = nullptr;
    GameObject* other = nullptr;
};

// Each case gets a tree of its own whose layout has already been read once, makes its change and
// compares the six objects with the fresh calculation. Without that first read there would be no
// earlier result that could go stale.
TEST(LayoutCache, EveryChangeReachesTheCachedLayoutOfTheObjectAndItsDescendants) {
    struct Case {
        const char* what;
        std::function<void(Tree&)> change;
    };
    const Case cases[] = {
        {"parent moved",
         [](Tree& t) {
             t.row->SetAnchoredPosition({30, -45});
         }},
        {"grandparent scaled",
         [](Tree& t) {
             t.canvas->SetLocalScale({0.8f, 0.6f});
         }},
        {"parent turned", [](Tree& t) { t.row->SetLocalRotation(-75); }},
        {"ancestor resized, stretched children follow",
         [](Tree& t) {
             t.panel->SetOffsets({10, 300}, {-250, -20});
         }},
        {"parent's anchors and pivot",
         [](Tree& t) {
             t.row->SetAnchors({0.2f, 0.5f}, {0.9f, 0.7f});
             t.row->SetPivot({0, 0});
         }},
        {"own size",
         [](Tree& t) {
             t.card->SetSize({180, 60});
         }},
        {"whole rect at once",
         [](Tree& t) {
             // Works on a copy of the rect fields and hands them back in one call, so position,
             // scale and rotation change together while anchors, pivot and size keep their values.
             RectTransform r = t.card->rect;
             r.anchoredPosition = {5, 7};
             r.localScale = {2, 2};
             r.localRotation = 45;
             t.card->SetRect(r);
         }},
        {"reparented keeping its place", [](Tree& t) { t.card->SetParent(t.other); }},
        {"reparented as laid out", [](Tree& t) { t.card->SetParent(t.other, false); }},
        {"reparented, then the new parent moves",
         [](Tree& t) {
             // The read after the move stores a layout worked out under the new parent. The change
             // that follows then has something to make stale.
             t.card->SetParent(t.other);
             (void)t.card->WorldRect();
             t.other->SetLocalPosition({100, 100});
         }},
        {"the old parent moves after the card left",
         [](Tree& t) {
             // Reads the card in its new place first, so that the row's later move would show if
             // the card were still tied to its old parent.
             t.card->SetParent(t.other);
             (void)t.card->WorldRect();
             t.row->SetAnchoredPosition({-300, 0});
         }},
        {"world position set",
         [](Tree& t) {
             t.face->SetWorldPosition({123, 456});
         }},
        {"screen resized",
         [](Tree& t) {
             t.rt.SetScreenSize({720, 1280});
         }},
        {"branch deactivated", [](Tree& t) { t.row->SetActive(false); }},
        {"moved under an inactive branch",
         [](Tree& t) {
             // The branch is switched off before the card arrives, so it is the change of parent
             // alone that has to make the card and its face inactive.
             t.other->SetActive(false);
             t.card->SetParent(t.other);
         }},
        {"moved out of an inactive branch",
         [](Tree& t) {
             // The face's state is read while the row is off, which gives it a false answer that
             // must not survive the card's move to the active branch.
             t.row->SetActive(false);
             (void)t.face->ActiveInHierarchy();
             t.card->SetParent(t.other);
         }},
    };
    for (const Case& c : cases) {
        Tree t;
        t.Prime();
        c.change(t);
        t.ExpectFresh(c.what);
    }
}

// Deriving from Tree as well lets the test bodies use its objects by name, and each TEST_F gets a
// newly built tree.
class LayoutCacheTest : public ::testing::Test, public Tree {};

// The row's anchored position is measured in panel space, before the row's own rotation, so a step
// of (60, -40) moves the card by (30, -20) in the world at the canvas's half scale. The face has
// to move by the same amount.
TEST_F(LayoutCacheTest, AMovedParentCarriesItsChildrenAndALeftParentNoLonger) {
    Prime();
    const Vec2 faceBefore = face->WorldPosition();
    const Vec2 cardBefore = card->WorldPosition();
    row->SetAnchoredPosition(row->rect.anchoredPosition + Vec2{60, -40});
    const Vec2 moved = card->WorldPosition() - cardBefore;
    EXPECT_NE(moved, (Vec2{0, 0}));
    EXPECT_NEAR((face->WorldPosition() - faceBefore).x, moved.x, 1e-3f);
    EXPECT_NEAR((face->WorldPosition() - faceBefore).y, moved.y, 1e-3f);

    const Vec2 onScreen = card->WorldPosition();
    card->SetParent(other);
    EXPECT_NEAR(card->WorldPosition().x, onScreen.x, 1e-3f);
    EXPECT_NEAR(card->WorldPosition().y, onScreen.y, 1e-3f);
    row->SetAnchoredPosition({0, 0});
    EXPECT_NEAR(card->WorldPosition().x, onScreen.x, 1e-3f) << "the old parent no longer moves it";
    // The step is in canvas units, so the rotation and scale of the new parent itself play no
    // part: 10 units at half scale give 5.
    other->SetLocalPosition(other->LocalPosition() + Vec2{10, 0});
    EXPECT_NEAR(card->WorldPosition().x, onScreen.x + 5, 1e-3f) << "its new parent, at half scale";
}

TEST_F(LayoutCacheTest, ActiveInHierarchyFollowsEveryAncestorAndIsTrueInsideTheCallbacks) {
    auto* probe = face->AddComponent<ActiveProbe>();
    panel->SetActive(false);
    EXPECT_FALSE(face->ActiveInHierarchy());
    // The face is already inactive through the panel, so clearing its own flag runs no callback;
    // nor does switching the panel back on while that flag is off.
    face->SetActive(false);
    panel->SetActive(true);
    EXPECT_FALSE(face->ActiveInHierarchy()) << "its own flag still holds it back";
    EXPECT_TRUE(card->ActiveInHierarchy());
    face->SetActive(true);
    EXPECT_TRUE(face->ActiveInHierarchy());

    other->SetActive(false);
    card->SetParent(other);
    EXPECT_FALSE(face->ActiveInHierarchy());
    card->SetParent(row);
    EXPECT_TRUE(face->ActiveInHierarchy());
    // In order: the component is added, the panel goes off, the face's own flag comes back on, the
    // card enters the inactive branch, and the card returns to the row.
    EXPECT_EQ(probe->seen, (std::vector<std::string>{"on", "off", "on", "off", "on"}));
}

}  // namespace
}  // namespace engine
