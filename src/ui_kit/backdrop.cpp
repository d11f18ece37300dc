/*
 * Builds the background and camera objects of a scene. BuildBackdrop makes the gradient, hangs the
 * lattice under it so that both move and scale as one, then hands the background to the camera
 * fitting.
 */
#include "ui_kit/backdrop.h"

#include "common/camera_auto_size.h"
#include "common/ortho_camera.h"
#include "engine/render/render_layer.h"
#include "engine/ui/image.h"

namespace game::ui_kit {
namespace {

// The lattice: small rounded tiles turned on their corner, every other row shifted by half a
// step. It is drawn once into the backdrop's cached layer, so its size costs nothing per frame.
constexpr float kStep = 180.0f;
// Turned by 45 degrees, a tile is about 76 across before its corners are rounded, well under the
// step, so neighbours stay apart.
constexpr float kTile = 54.0f;
constexpr float kCoverHeight = 2800.0f;  // taller than the canvas of the narrowest phone
constexpr float kCoverWidth = 1260.0f;

void BuildLattice(engine::GameObject* pattern) {
    engine::ShapeStyle tile;
    tile.cornerRadius = 14.0f;
    tile.top = Color::Hex(0xffffff, 0.20f);
    tile.bottom = Color::Hex(0xffffff, 0.12f);
    engine::ShapeStyle dot;
    dot.circle = true;
    dot.top = dot.bottom = Color::Hex(0xffffff, 0.16f);

    // 2800 / 180 gives 15 + 1 = 16 rows, and 1260 / 180 gives 7 + 1 = 8 columns.
    const int rows = int(kCoverHeight / kStep) + 1;
    const int columns = int(kCoverWidth / kStep) + 1;
    for (int row = 0; row < rows; ++row) {
        // Centred on the parent: 16 rows run from -1350 to 1350.
        const float y = (float(row) - float(rows - 1) * 0.5f) * kStep;
        const float shift = (row % 2) ? kStep * 0.5f : 0.0f;
        for (int column = 0; column < columns; ++column) {
            const float x = (float(column) - float(columns - 1) * 0.5f) * kStep + shift;
            // Every third cell along a row is a dot: columns 1, 4 and 7 in row 0, columns 0, 3 and
            // 6 in row 1.
            const bool isDot = (row + column) % 3 == 1;
            engine::GameObject* o = pattern->CreateChild(isDot ? "Dot" : "Tile");
            o->SetAnchoredPosition({x, y});
            o->SetSizeDelta(isDot ? engine::Vec2{18, 18} : engine::Vec2{kTile, kTile});
            o->SetLocalRotation(isDot ? 0.0f : 45.0f);
            auto* image = o->AddComponent<engine::Image>(engine::Sprite::Shape(isDot ? dot : tile));
            image->SetPreserveAspect(false);
            // Decoration must not catch presses meant for the widgets.
            image->raycastTarget = false;
        }
    }
}

}  // namespace

engine::GameObject* BuildBackdrop(engine::GameObject* root, const Backdrop& look) {
    engine::GameObject* background = root->CreateChild("Background");
    background->StretchToParent();
    engine::ShapeStyle sky;
    sky.top = look.top;
    sky.bottom = look.bottom;
    auto* fill = background->AddComponent<engine::Image>(engine::Sprite::Shape(sky));
    fill->SetPreserveAspect(false);
    fill->raycastTarget = false;
    background->AddComponent<engine::RenderLayer>();

    engine::GameObject* pattern = background->CreateChild("Pattern");
    BuildLattice(pattern);

    engine::GameObject* camera = root->CreateChild("Camera");
    auto* fit = camera->AddComponent<CameraAutoSize>();
    fit->mainCamera = camera->AddComponent<OrthoCamera>();
    fit->background = background;
    return background;
}

}  // namespace game::ui_kit
