#pragma once

#include "common/ortho_camera.h"
#include "engine/core/object.h"

namespace game {

// Sizes the scene camera's view for the screen's aspect ratio, once, on the scene's first frame.
class CameraAutoSize : public engine::Component {
public:
    OrthoCamera* mainCamera = nullptr;
    engine::GameObject* background = nullptr;
    float minSize = 11.7f;
    float normalSize = 9.6f;
    float scale = 1.146f;
    float minRatio = 0.45f;
    float normalRatio = 0.5625f;

    // The view half-height for a screen: narrower than normalRatio keeps the half-width of
    // minSize at minRatio; otherwise normalSize.
    float SizeFor(float screenWidth, float screenHeight) const;
    // Sizes the camera for the platform's screen (the runtime's when no device is linked).
    void AutoSize();
    float GetCurrentSize() const { return currentSize; }
    float GetMaxPosX() const { return maxPosX; }

    void Start() override;

private:
    float currentSize = 0.0f;
    float maxPosX = 0.0f;
};

}  // namespace game
