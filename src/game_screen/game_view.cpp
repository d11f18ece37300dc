/*
 * Switches the game screen's popups, fits the view below a screen cutout and loads the home or
 * game scene through the runtime.
 */
#include "game_screen/game_view.h"

#include "app/constants.h"
#include "engine/core/runtime.h"
#include "engine/ui/canvas.h"
#include "gameplay/game_scene.h"

namespace game {

// A rectTransform assigned before this runs is kept; otherwise the view lays out its own object.
void GameView::Awake() {
    if (!rectTransform)
        rectTransform = &Object();
}

void GameView::OpenPopup(UIPopups popups) {
    switch (popups) {
        case UIPopups::Game:
            if (gameScene)
                gameScene->ContinueCombo();
            if (noticePopups)
                noticePopups->Object().SetActive(false);
            break;
        case UIPopups::Notice:
            if (noticePopups) {
                noticePopups->Object().SetActive(true);
                noticePopups->ShowPopup();
            }
            break;
        default:
            break;
    }
}

void GameView::AvoidCutouts(platform::PixelRect safeArea) {
    if (!rectTransform)
        return;
    // The inset comes in screen pixels; the view is laid out in canvas units.
    float pixelsPerUnit = 1.0f;
    // The nearest Canvas above the view sets the scale; with none, one unit stays one pixel.
    for (engine::GameObject* o = rectTransform->Parent(); o; o = o->Parent()) {
        if (auto* canvas = o->GetComponent<engine::Canvas>()) {
            pixelsPerUnit = canvas->Scale();
            break;
        }
    }
    // With a scale of 1.5, a 90 pixel inset becomes 60 units and the top offset -60. A scale of
    // zero or less would break the division, so the pixels are used as they are.
    const float inset = pixelsPerUnit > 0 ? safeArea.y / pixelsPerUnit : safeArea.y;
    const engine::Vec2 max = rectTransform->OffsetMax();
    rectTransform->SetOffsets(rectTransform->OffsetMin(), {max.x, -inset});
}

void GameView::GoToHome() {
    GetRuntime().LoadScene("Home");
}

void GameView::ReLoadScene() {
    GetRuntime().LoadScene("Game");
}

}  // namespace game
