#pragma once

#include "engine/core/object.h"
#include "ui_kit/style.h"

namespace game::ui_kit {

// The scene's backdrop, built first under `root` so everything else draws over it: the gradient
// of `look` under a faint lattice of tiles, and the camera fitting that scales it past the screen
// edges so no shape of screen shows a border. Returns the "Background" object.
engine::GameObject* BuildBackdrop(engine::GameObject* root, const Backdrop& look);

}  // namespace game::ui_kit
