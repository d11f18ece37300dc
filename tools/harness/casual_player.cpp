/*
 * Has the greedy chooser pick from the running game's board and tray, then turns its pick into the
 * scene object a tap needs.
 */
#include "harness/casual_player.h"

#include "gameplay/card.h"
#include "gameplay/cards.h"
#include "gameplay/game_controller.h"
#include "levels/greedy.h"

namespace tools {

engine::GameObject* CasualPlayersCard(game::GameController& c) {
    const rules::Game* rules = c.Rules();
    if (!rules || !c.cards)
        return nullptr;
    game::Card* card =
        c.cards->CardOf(levels::ChooseGreedyCard(rules->GetBoard(), rules->GetTray()));
    return card ? &card->Object() : nullptr;
}

}  // namespace tools
