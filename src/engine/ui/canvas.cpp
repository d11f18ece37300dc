#include "engine/ui/canvas.h"

#include "engine/core/runtime.h"

namespace engine {

void Canvas::Fit() {
    GameObject& o = Object();
    const Vec2 screen = GetRuntime().ScreenSize();
    const float scale = screen.x > 0 ? screen.x / kReferenceWidth : 1.0f;
    o.rect.anchorMin = {0, 0};
    o.rect.anchorMax = {0, 0};
    o.rect.pivot = {0, 0};
    o.rect.localScale = {scale, scale};
    o.rect.localRotation = 0;
    o.rect.anchoredPosition = {0, 0};
    o.rect.sizeDelta = {kReferenceWidth, scale > 0 ? screen.y / scale : screen.y};
}

}  // namespace engine
