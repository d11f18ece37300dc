#include "harness/casual_player.h"

#include <vector>

#include "gameplay/card.h"
#include "gameplay/cards.h"
#include "gameplay/game_controller.h"
#include "levels/greedy.h"

namespace tools {

engine::GameObject* CasualPlayersCard(game::GameController& c) {
    if (!c.levelLoaded || !c.cards || !c.cards->root)
        return nullptr;
    std::vector<int> kindById(c.cards->map.size(), -1);
    for (size_t id = 0; id < c.cards->map.size(); ++id)
        kindById[id] = c.cards->map[id] ? int(c.cards->map[id]->Type) : -1;
    std::vector<int> tray;
    for (const game::Card* card : c.listCardOnTheTray)
        tray.push_back(int(card->Type));
    const int id = levels::ChooseGreedyCard(*c.cards->root, kindById, tray);
    if (id < 0 || size_t(id) >= c.cards->map.size() || !c.cards->map[size_t(id)])
        return nullptr;
    return &c.cards->map[size_t(id)]->Object();
}

}  // namespace tools
