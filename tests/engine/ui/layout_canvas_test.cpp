#include <gtest/gtest.h>

#include "engine/core/runtime.h"
#include "engine/ui/canvas.h"

namespace engine {
namespace {

TEST(CanvasLayout, ScalesTheReferenceWidthToTheScreenAtEverySize) {
    struct Case {
        Vec2 screen;
        float scale;
        float layoutHeight;
    };
    const Case cases[] = {
        {{1080, 1920}, 1.0f, 1920},        // the reference phone
        {{540, 960}, 0.5f, 1920},          // same shape, half the pixels
        {{720, 1600}, 2.0f / 3.0f, 2400},  // a taller phone gets more layout height
        {{1440, 1080}, 4.0f / 3.0f, 810},  // landscape desktop window
    };
    for (const Case& c : cases) {
        Runtime rt;
        rt.SetScreenSize(c.screen);
        GameObject* root = rt.CreateObject("Canvas");
        auto* canvas = root->AddComponent<Canvas>();
        EXPECT_NEAR(canvas->Scale(), c.scale, 1e-4f);
        EXPECT_NEAR(root->Size().y, c.layoutHeight, 1e-2f);
        // A top-right badge 100 units square lands in the screen's top-right corner.
        GameObject* badge = root->CreateChild("Badge");
        badge->SetAnchor({1, 1});
        badge->SetPivot({1, 1});
        badge->SetSize({100, 100});
        const Rect r = badge->WorldRect();
        EXPECT_NEAR(r.x + r.width, c.screen.x, 1e-2f);
        EXPECT_NEAR(r.y + r.height, c.screen.y, 1e-2f);
        EXPECT_NEAR(r.width, 100 * c.scale, 1e-2f);
    }
}

TEST(CanvasLayout, RefitsWhenTheScreenChanges) {
    Runtime rt;
    GameObject* root = rt.CreateObject("Canvas");
    auto* canvas = root->AddComponent<Canvas>();
    rt.SetScreenSize({2160, 3840});
    rt.Tick(1.0 / 60);
    EXPECT_NEAR(canvas->Scale(), 2.0f, 1e-4f);
    EXPECT_NEAR(root->WorldRect().width, 2160, 1e-2f);
}

TEST(CanvasLayout, ReparentingAStretchedObjectKeepsItsWorldRectangle) {
    Runtime rt;
    GameObject* root = rt.CreateObject("Canvas");
    root->AddComponent<Canvas>();
    GameObject* header = root->CreateChild("Header");
    header->SetAnchors({0, 1}, {1, 1});
    header->SetPivot({0.5f, 1});
    header->SetOffsets({20, -300}, {-20, -40});
    GameObject* banner = header->CreateChild("Banner");
    banner->SetAnchors({0.1f, 0.2f}, {0.9f, 0.8f});
    banner->SetOffsets({5, 0}, {-5, 10});
    GameObject* popup = root->CreateChild("Popup");
    popup->SetSize({600, 800});
    popup->SetLocalPosition({300, 500});
    popup->SetLocalScale({0.5f, 0.5f});

    const Rect before = banner->WorldRect();
    banner->SetParent(popup);
    const Rect after = banner->WorldRect();
    EXPECT_NEAR(after.x, before.x, 1e-2f);
    EXPECT_NEAR(after.y, before.y, 1e-2f);
    EXPECT_NEAR(after.width, before.width, 1e-2f);
    EXPECT_NEAR(after.height, before.height, 1e-2f);
    // The half-scale parent is made up by the object's own scale, and its anchors still stretch
    // it with its new parent: 80% of 100 more units of width.
    EXPECT_NEAR(banner->rect.localScale.x, 2.0f, 1e-4f);
    EXPECT_EQ(banner->rect.anchorMin, (Vec2{0.1f, 0.2f}));
    const float width = banner->Size().x;
    popup->SetSize({700, 800});
    EXPECT_NEAR(banner->Size().x, width + 80.0f, 1e-2f);
}

}  // namespace
}  // namespace engine
