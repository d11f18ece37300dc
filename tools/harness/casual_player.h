#pragma once

namespace engine {
class GameObject;
}
namespace game {
class GameController;
}

namespace tools {

// The card the casual player would take now on the running level; null when there is none.
engine::GameObject* CasualPlayersCard(game::GameController& controller);

}  // namespace tools
