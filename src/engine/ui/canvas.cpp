/*
 * Refits the canvas on waking and every update, so a resized screen is picked up.
 */
#include "engine/ui/canvas.h"

#include "engine/core/runtime.h"

namespace engine {

void Canvas::Fit() {
    GameObject& o = Object();
    const Vec2 screen = GetRuntime().ScreenSize();
    const float scale = screen.x > 0 ? screen.x / kReferenceWidth : 1.0f;
    o.SetAnchors({0, 0}, {0, 0});
    o.SetPivot({0, 0});
    o.SetLocalScale({scale, scale});
    o.SetLocalRotation(0);
    o.SetAnchoredPosition({0, 0});
    // Dividing by the scale gives layout units: a 540 x 960 screen has scale 0.5 and height 1920.
    o.SetSizeDelta({kReferenceWidth, scale > 0 ? screen.y / scale : screen.y});
}

}  // namespace engine
