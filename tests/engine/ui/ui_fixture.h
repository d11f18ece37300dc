#pragma once

#include <gtest/gtest.h>

#include "engine/backend/null/test_driver.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_input.h"

namespace engine::testing {

// A 1080 x 1920 screen with a canvas root, so layout units equal screen pixels.
class UiFixture : public ::testing::Test {
protected:
    TestDriver driver;
    Runtime& rt = driver.GetRuntime();
    UiInput& input = rt.GetSystem<UiInput>();
    GameObject* canvas = MakeCanvas();

    GameObject* MakeCanvas() {
        rt.SetScreenSize({1080, 1920});
        GameObject* c = rt.CreateObject("Canvas");
        c->AddComponent<Canvas>();
        return c;
    }
    // A box with a raycast image, its bottom-left corner at `at` in the parent's rectangle.
    GameObject* Box(GameObject* parent, const char* name, Rect r, bool target = true) {
        GameObject* o = parent->CreateChild(name);
        o->SetAnchor({0, 0});
        o->SetPivot({0, 0});
        o->SetAnchoredPosition({r.x, r.y});
        o->SetSizeDelta({r.width, r.height});
        o->AddComponent<Image>()->raycastTarget = target;
        return o;
    }
    void Tap(Vec2 p) {
        input.PointerDown(p);
        input.PointerUp(p);
    }
    // Drags from a to b in `frames` equal steps, one frame apart.
    void Drag(Vec2 a, Vec2 b, int frames, bool release = true) {
        input.PointerDown(a);
        for (int i = 1; i <= frames; ++i) {
            driver.Frames(1);
            input.PointerMove(Lerp(a, b, float(i) / float(frames)));
        }
        if (release)
            input.PointerUp(b);
    }
};

}  // namespace engine::testing
