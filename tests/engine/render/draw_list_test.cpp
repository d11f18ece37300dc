/*
 * Checks the list of draw commands built from an object tree: their order, world placement, clips,
 * layers and hashes. Box makes tinted objects, Build turns the runtime's tree into a new list, and
 * Ids reads the tints back as numbers, so a whole drawing order fits in one comparison. Further
 * tests hold one list across changes to see when it is rebuilt, and compare layer hashes with the
 * frame's hash to see which of them a change reaches.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/backend/null/test_driver.h"
#include "engine/render/draw_list.h"
#include "engine/render/render_layer.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/particle_burst.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/text.h"
#include "engine/ui/text_metrics.h"

namespace engine {
namespace {

// A small tree of tinted rectangles whose red channel names each one, so order can be read off.
class DrawListTest : public ::testing::Test {
protected:
    // A null parent makes a root object. With anchor and pivot at zero, r places the box's lower
    // left corner relative to that of its parent. The id is stored as hundredths of red, so it
    // should stay between 0 and 100.
    GameObject* Box(GameObject* parent, float id, Rect r) {
        std::string name = "B";
        name += std::to_string(int(id));
        GameObject* o = parent ? parent->CreateChild(name) : rt.CreateObject(name);
        o->SetAnchor({0, 0});
        o->SetPivot({0, 0});
        o->SetAnchoredPosition({r.x, r.y});
        o->SetSize({r.width, r.height});
        o->AddComponent<Image>(Sprite{}, Color{id / 100.0f, 0, 0, 1});
        return o;
    }
    std::vector<int> Ids(const std::vector<DrawCommand>& commands) {
        std::vector<int> ids;
        for (const DrawCommand& c : commands) {
            // Adding a half rounds to the nearest number; plain truncation could turn a product
            // just under 3 into 2. A layer command stands for a whole subtree and is shown as -1.
            ids.push_back(c.kind == DrawKind::Layer ? -1 : int(c.color.r * 100.0f + 0.5f));
        }
        return ids;
    }
    // Starts from an empty list, so nothing from an earlier build can be reused. This is the
    // reference that kept lists are compared with.
    DrawList Build() {
        DrawList list;
        BuildDrawList(rt, list);
        return list;
    }

    // Declared before rt, which is bound from it.
    TestDriver driver;
    Runtime& rt = driver.GetRuntime();
};

TEST_F(DrawListTest, DrawsParentsFirstLaterSiblingsOverEarlierAndSurvivorsOnTop) {
    // Created first but expected last: being marked a survivor counts for more than the order of
    // creation.
    GameObject* survivor = Box(nullptr, 9, {0, 0, 10, 10});
    rt.MarkSurvivor(survivor);
    GameObject* a = Box(nullptr, 1, {0, 0, 100, 100});
    Box(a, 2, {10, 10, 20, 20});
    Box(a, 3, {15, 15, 20, 20});
    GameObject* hidden = Box(a, 4, {0, 0, 5, 5});
    Box(hidden, 5, {0, 0, 5, 5});
    // Box 5 has its own flag on and still must not be drawn, because its parent is off.
    hidden->SetActive(false);
    Box(nullptr, 6, {0, 0, 100, 100});
    EXPECT_EQ(Ids(Build().commands), (std::vector<int>{1, 2, 3, 6, 9}));

    // Box 2 moves behind its siblings in the child list and so is drawn after box 3. The hidden
    // box 4 stays out.
    a->Child(0)->SetAsLastSibling();
    EXPECT_EQ(Ids(Build().commands), (std::vector<int>{1, 3, 2, 6, 9}));
}

TEST_F(DrawListTest, PlacesAreasInWorldSpaceAndClipsDescendantsOfMasks) {
    // The outer mask covers 100 to 300 on both axes. The inner box starts at 100 + 150 = 250 and
    // reaches 350, so the two share only the 50 x 50 square from 250 to 300.
    GameObject* outer = Box(nullptr, 1, {100, 100, 200, 200});
    outer->AddComponent<RectMask>();
    GameObject* inner = Box(outer, 2, {150, 150, 100, 100});  // pokes out of the outer mask
    inner->AddComponent<RectMask>();
    Box(inner, 3, {0, 0, 500, 500});
    Box(nullptr, 4, {0, 0, 10, 10});
    const DrawList list = Build();
    ASSERT_EQ(list.commands.size(), 4u);
    EXPECT_EQ(list.commands[0].clip, -1) << "a mask does not clip its own picture";
    ASSERT_GE(list.commands[1].clip, 0);
    EXPECT_EQ(list.clips[size_t(list.commands[1].clip)], (Rect{100, 100, 200, 200}));
    ASSERT_GE(list.commands[2].clip, 0);
    EXPECT_EQ(list.clips[size_t(list.commands[2].clip)], (Rect{250, 250, 50, 50}))
        << "nested masks intersect";
    EXPECT_EQ(list.commands[3].clip, -1) << "the clip ends with the mask's subtree";
    const DrawCommand& c = list.commands[2];
    // The command keeps its area in local units and needs its matrix to reach the world. Box 3
    // sits at its parent's corner, so it starts at (250, 250) however much of it is clipped.
    EXPECT_EQ(c.world.Apply(c.local.Min()), (Vec2{250, 250}));
}

TEST_F(DrawListTest, FitsEmojiToTheirAspectAndSkipsWhatShowsNothing) {
    GameObject* o = Box(nullptr, 1, {0, 0, 272, 400});
    o->GetComponent<Image>()->SetSprite(Sprite::Emoji("🍎"));
    GameObject* clear = Box(nullptr, 2, {0, 0, 10, 10});
    clear->GetComponent<Image>()->SetAlpha(0);
    GameObject* empty = Box(nullptr, 3, {0, 0, 10, 10});
    // The image keeps its full alpha here, so it is the fill amount of zero that leaves nothing to
    // draw.
    empty->GetComponent<Image>()->SetFillMethod(FillMethod::Radial360);
    empty->GetComponent<Image>()->SetFillAmount(0);
    const DrawList list = Build();
    ASSERT_EQ(list.commands.size(), 1u);
    EXPECT_EQ(list.commands[0].kind, DrawKind::Emoji);
    // The picture takes the full width of 272 and becomes 256 high; the spare height is shared
    // equally, (400 - 256) / 2 = 72.
    EXPECT_EQ(list.commands[0].local, (Rect{0, 72, 272, 256}));
}

// Measures every line as 100 units wide, so a best-fit label shrinks differently.
class WideMeasurer : public TextMeasurer {
public:
    Vec2 MeasureLine(const std::string&, float fontSize) const override { return {100, fontSize}; }
};

// The list kept from frame to frame, as the renderer's backend keeps it: built again only when
// something it shows changed, and then equal to a list built from nothing.
TEST_F(DrawListTest, AKeptListIsRebuiltAfterEveryChangeAndOnlyThen) {
    // The cases capture these variables by reference, and scene() points them at new objects for
    // each case. Captured by value, they would refer to objects of a scene already destroyed.
    GameObject *a = nullptr, *b = nullptr, *c = nullptr;
    Text* text = nullptr;
    auto scene = [&] {
        a = Box(nullptr, 1, {0, 0, 100, 100});
        b = Box(a, 2, {10, 10, 20, 20});
        c = Box(a, 3, {40, 40, 20, 20});
        GameObject* label = c->CreateChild("Label");
        label->SetSize({300, 40});
        text = label->AddComponent<Text>("12345", 40.0f);
        text->SetBestFit(true);
    };
    // Static, so the address given to SetMeasurer stays valid after the test body ends, while the
    // fixture's runtime still exists.
    static const WideMeasurer wide;
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"moved",
         [&] {
             b->SetAnchoredPosition({12, 10});
         }},
        {"parent scaled",
         [&] {
             a->SetLocalScale({2, 2});
         }},
        {"hidden", [&] { b->SetActive(false); }},
        {"image disabled", [&] { c->GetComponent<Image>()->SetEnabled(false); }},
        {"tinted",
         [&] {
             // Red stays at 0.03, so the box still reads as 3 and the order of ids is unchanged.
             // Only the hash can show this change.
             c->GetComponent<Image>()->SetColor({0.03f, 1, 0, 1});
         }},
        {"new sprite", [&] { c->GetComponent<Image>()->SetSprite(Sprite::Emoji("🍎")); }},
        {"filled",
         [&] {
             c->GetComponent<Image>()->SetFillMethod(FillMethod::Horizontal);
             c->GetComponent<Image>()->SetFillAmount(0.5f);
         }},
        {"text", [&] { text->SetText("678"); }},
        {"text outline", [&] { text->SetOutlineWidth(3); }},
        {"text measured anew", [&] { rt.GetSystem<TextMetrics>().SetMeasurer(&wide); }},
        {"child added",
         [&] {
             Box(b, 4, {0, 0, 5, 5});
         }},
        {"layer added", [&] { b->AddComponent<RenderLayer>(); }},
        {"siblings reordered", [&] { b->SetAsLastSibling(); }},
        {"reparented",
         [&] {
             // The new root box 5 comes after a in the scene, so box 3 and its label move to the
             // end of the drawing order.
             c->SetParent(Box(nullptr, 5, {0, 0, 1, 1}));
         }},
        {"destroyed", [&] { b->Destroy(); }},
        {"destroyed, frame over",
         [&] {
             // Unlike the case before, this one lets a frame run after the destruction, so the
             // list is checked on both sides of the frame's end.
             b->Destroy();
             driver.Frames(1);
         }},
        {"sparkles", [&] { a->AddComponent<ParticleBurst>()->Play(); }},
        {"screen resized",
         [&] {
             // Kept last because the screen size is not put back between cases, as the text
             // measurer is.
             rt.SetScreenSize({720, 1280});
         }},
    };
    // Lives across the cases, so each one starts from a list that still holds the previous scene.
    DrawList kept;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Walking by index needs the child list to stay as it is until the frame below has run. If
        // a destroyed child left at once, the next one would be skipped.
        for (size_t i = 0; i < rt.SceneRoot()->ChildCount(); ++i)
            rt.SceneRoot()->Child(i)->Destroy();
        driver.Frames(1);
        // Undoes the case that swaps the measurer, so later cases measure text in the usual way.
        rt.GetSystem<TextMetrics>().SetMeasurer(nullptr);
        scene();
        BuildDrawList(rt, kept);
        // Left alone while nothing changed: a marker added to the list survives the next build.
        DrawCommand marker;
        // Reads back as id 99, a number no box here uses. If it is still last after the second
        // build, the commands were left untouched.
        marker.color.r = 0.99f;
        kept.commands.push_back(marker);
        BuildDrawList(rt, kept);
        ASSERT_EQ(Ids(kept.commands).back(), 99) << "an unchanged frame rebuilt its list";
        kept.commands.pop_back();
        // The marker was pushed straight into the vector and is gone again, so this is the hash of
        // the unchanged scene.
        const uint64_t before = kept.hash;

        k.change();
        BuildDrawList(rt, kept);
        const DrawList fresh = Build();
        // The kept list must match one built from nothing, both in order and in hash. The last
        // check then makes sure the case really altered the picture, since otherwise a list that
        // was never rebuilt would pass.
        EXPECT_EQ(Ids(kept.commands), Ids(fresh.commands));
        EXPECT_EQ(kept.hash, fresh.hash);
        EXPECT_NE(kept.hash, before) << "the change shows";
    }
}

class LayerCacheTest : public DrawListTest {
protected:
    // The board carries the only layer, with the tile and its label inside; the hud is a separate
    // root outside it. The list in first is built before a test body changes anything.
    void SetUp() override {
        board = Box(nullptr, 1, {0, 0, 500, 500});
        board->AddComponent<RenderLayer>();
        tile = Box(board, 2, {10, 10, 50, 50});
        label = tile->CreateChild("Label");
        label->AddComponent<Text>("3");
        hud = Box(nullptr, 3, {0, 600, 500, 100});
        first = Build();
    }
    // Rebuilds from nothing and takes layer 0, which is the board's as long as no other object has
    // a layer. With no layer at all, at() throws and the test fails.
    uint64_t BoardHash() {
        const DrawList list = Build();
        return list.layers.at(0).hash;
    }

public:
    // Public because the case functions reach these through a LayerCacheTest reference from inside
    // a derived test class, where protected access would not compile.
    GameObject* board = nullptr;
    GameObject* tile = nullptr;
    GameObject* label = nullptr;
    GameObject* hud = nullptr;
    DrawList first;
};

TEST_F(LayerCacheTest, SubtreeGoesIntoTheLayerAndTheFrameShowsItInPlace) {
    // The board, tile and label are replaced by one layer command at the board's place in the
    // order, followed by the hud.
    EXPECT_EQ(Ids(first.commands), (std::vector<int>{-1, 3}));
    ASSERT_EQ(first.layers.size(), 1u);
    EXPECT_EQ(first.layers[0].objectId, board->Id());
    EXPECT_EQ(first.layers[0].commands.size(), 3u) << "board, tile and label";
    const DrawList again = Build();
    EXPECT_EQ(again.layers[0].hash, first.layers[0].hash);
    EXPECT_EQ(again.hash, first.hash) << "an unchanged frame hashes the same";
}

TEST_F(LayerCacheTest, AChangeInsideTheLayerMarksItAndAChangeOutsideDoesNot) {
    struct Case {
        const char* what;
        std::function<void(LayerCacheTest&)> change;
        bool inside;
    };
    // The cases run one after another on the same scene and their changes add up. One that alters
    // the tile or its label has to come before "tile hidden", after which such a change would not
    // show.
    const Case cases[] = {
        {"tile moves",
         [](LayerCacheTest& t) {
             t.tile->SetAnchoredPosition(t.tile->rect.anchoredPosition + Vec2{1, 0});
         },
         true},
        {"tile tint",
         [](LayerCacheTest& t) {
             Image* image = t.tile->GetComponent<Image>();
             image->SetColor({image->color.r, 1, image->color.b, image->color.a});
         },
         true},
        {"tile sprite",
         [](LayerCacheTest& t) { t.tile->GetComponent<Image>()->SetSprite(Sprite::Emoji("🍇")); },
         true},
        {"label text",
         [](LayerCacheTest& t) { t.label->GetComponent<Text>()->SetText(std::string(1, '4')); },
         true},
        {"tile hidden", [](LayerCacheTest& t) { t.tile->SetActive(false); }, true},
        {"board scaled",
         [](LayerCacheTest& t) {
             // Scaling the layer's own object counts as a change inside it.
             t.board->SetLocalScale({0.5f, 0.5f});
         },
         true},
        {"hud moves",
         [](LayerCacheTest& t) {
             t.hud->SetAnchoredPosition(t.hud->rect.anchoredPosition + Vec2{0, 5});
         },
         false},
        {"hud fill",
         [](LayerCacheTest& t) {
             auto* image = t.hud->GetComponent<Image>();
             image->SetFillMethod(FillMethod::Horizontal);
             image->SetFillAmount(0.5f);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read again for each case, because the earlier cases have already changed the scene.
        const uint64_t before = BoardHash();
        const uint64_t frameBefore = Build().hash;
        c.change(*this);
        EXPECT_EQ(BoardHash() != before, c.inside);
        // A change inside the layer has to reach the frame's hash too, or a frame would look
        // unchanged while its layer was not.
        EXPECT_NE(Build().hash, frameBefore) << "the frame changed either way";
    }
}

TEST_F(LayerCacheTest, ATweenedTileMovedOutOfTheLayerLeavesItAtRest) {
    GameObject* flying = rt.CreateObject("Flying");
    tile->SetParent(flying, true);
    // Taken after the tile has left, so it is the hash of a board without it. The flight must not
    // alter it.
    const uint64_t afterMove = BoardHash();
    Tweens(*tile).MoveWorld(tile, {300, 300}, 0.5f);
    // The tile must still be moving in the tenth frame. If the tween ended sooner, two frames
    // would hash the same and the last check would fail.
    for (int i = 0; i < 10; ++i) {
        const uint64_t frame = Build().hash;
        driver.Frames(1);
        EXPECT_EQ(BoardHash(), afterMove);
        EXPECT_NE(Build().hash, frame);
    }
}

}  // namespace
}  // namespace engine
