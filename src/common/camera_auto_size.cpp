/*
 * Fits the orthographic camera to the screen's shape, taking the size from the platform device
 * when there is one and from the runtime otherwise.
 */
#include "common/camera_auto_size.h"

#include "engine/core/runtime.h"
#include "platform/platform.h"

namespace game {

float CameraAutoSize::SizeFor(float screenWidth, float screenHeight) const {
    const float ratio = screenWidth / screenHeight;
    // On narrow screens size times ratio stays at minSize * minRatio, so the visible width is
    // constant and the height grows.
    return ratio < normalRatio ? minSize * minRatio / ratio : normalSize;
}

void CameraAutoSize::AutoSize() {
    engine::Runtime& runtime = GetRuntime();
    float width = runtime.ScreenSize().x, height = runtime.ScreenSize().y;
    if (const auto* link = runtime.FindSystem<platform::PlatformLink>();
        link && link->platform.device) {
        width = link->platform.device->ScreenWidth();
        height = link->platform.device->ScreenHeight();
    }
    const float size = SizeFor(width, height);
    if (mainCamera)
        mainCamera->orthographicSize = size;
    // Half the visible width, as the orthographic size is half the height.
    maxPosX = width / height * size;
    currentSize = size;
}

void CameraAutoSize::Start() {
    if (background)
        background->SetLocalScale({scale, scale});
    AutoSize();
}

}  // namespace game
