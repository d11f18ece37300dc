#include "ui_kit/pop_in.h"

#include "engine/tween/tween.h"

namespace game {

void PopIn(engine::GameObject* frame) {
    if (!frame)
        return;
    frame->SetLocalScale({0, 0});
    // Unscaled: the pause popup opens while the game's time stands still.
    engine::Tweens(*frame).ScaleTo(frame, {1, 1}, 0.1f).SetUnscaled();
}

}  // namespace game
