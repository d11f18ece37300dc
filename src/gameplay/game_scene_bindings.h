#pragma once

namespace game {

class GameController;
class GameView;

// Binds the HUD's and the popups' events to the controller's handlers.
void BindGameScene(GameController& controller, GameView& view);

}  // namespace game
