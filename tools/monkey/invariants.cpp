#include "monkey/invariants.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "gameplay/cards.h"
#include "gameplay/game_controller.h"
#include "home/level_select.h"
#include "player/player_service.h"

namespace tools {
namespace {

std::string CardName(const game::Card* card) {
    return "card " + std::to_string(card->Id);
}

// The ids of every node reachable from the root, each once; a node reached twice as a free node
// is reported through `twice`.
std::set<int> GraphIds(const game::Node& root, std::string* twice) {
    std::set<int> ids;
    std::set<const game::Node*> seen;
    std::vector<const game::Node*> open;
    std::set<int> free;
    for (const game::NodeRef& node : root.Childrens) {
        if (!free.insert(node->Id).second && twice->empty())
            *twice = "node " + std::to_string(node->Id) + " is free twice";
        open.push_back(node.get());
    }
    while (!open.empty()) {
        const game::Node* node = open.back();
        open.pop_back();
        if (!seen.insert(node).second)
            continue;
        ids.insert(node->Id);
        for (const game::NodeRef& child : node->Childrens)
            open.push_back(child.get());
    }
    return ids;
}

}  // namespace

std::string CheckCards(const game::GameController& c) {
    if (!c.levelLoaded || !c.cards || !c.cards->root)
        return {};
    const game::Cards& board = *c.cards;
    const size_t total = c.level.Nodes.size();
    std::map<const game::Card*, std::string> place;
    auto put = [&place](const game::Card* card, const char* where) -> std::string {
        auto [it, fresh] = place.emplace(card, where);
        if (!fresh)
            return CardName(card) + " is both " + it->second + " and " + where;
        return {};
    };
    for (const game::Card* card : board.lstCard) {
        if (std::string e = put(card, "on the board"); !e.empty())
            return e;
    }
    for (const game::Card* card : c.listCardOnTheTray) {
        if (std::string e = put(card, "in the tray"); !e.empty())
            return e;
    }
    for (const game::Card* card : c.tempCard) {
        if (std::string e = put(card, "cleared"); !e.empty())
            return e;
    }
    size_t known = 0;
    for (const game::Card* card : board.map) {
        if (!card)
            continue;
        ++known;
        if (!place.count(card))
            return CardName(card) + " is lost: not on the board, in the tray or cleared";
    }
    if (place.size() != known || known != total) {
        return "the level has " + std::to_string(total) + " cards, the board made " +
               std::to_string(known) + ", and " + std::to_string(place.size()) +
               " are on the board, in the tray or cleared";
    }

    std::string twice;
    const std::set<int> graph = GraphIds(*board.root, &twice);
    if (!twice.empty())
        return twice;
    std::set<int> onBoard;
    for (const game::Card* card : board.lstCard)
        onBoard.insert(card->Id);
    if (graph != onBoard) {
        for (int id : graph) {
            if (!onBoard.count(id))
                return "node " + std::to_string(id) +
                       " is in the board's graph, its card is not on the board";
        }
        for (int id : onBoard) {
            if (!graph.count(id))
                return "card " + std::to_string(id) + " is on the board but not in its graph";
        }
    }

    const size_t capacity = size_t(std::max(0, c.model.maxCardOnBar));
    if (c.listCardOnTheTray.size() > capacity) {
        return "the tray holds " + std::to_string(c.listCardOnTheTray.size()) +
               " cards, its capacity is " + std::to_string(capacity);
    }
    std::map<int, int> kinds;
    for (const game::Card* card : c.listCardOnTheTray) {
        if (++kinds[int(card->Type)] >= 3)
            return "the tray holds three cards of kind " + std::to_string(int(card->Type));
    }
    std::map<int, int> cleared;
    for (const game::Card* card : c.tempCard)
        ++cleared[int(card->Type)];
    for (const auto& [kind, count] : cleared) {
        if (count % 3 != 0)
            return std::to_string(count) + " cards of kind " + std::to_string(kind) +
                   " are cleared, not a multiple of three";
    }
    return {};
}

std::string CheckAttempt(const game::GameController& c) {
    for (size_t b = 0; b < game::kBoosterCount; ++b) {
        if (c.adventureBooster[b] < 0)
            return "the attempt's adventure stock of booster " + std::to_string(b) + " is " +
                   std::to_string(c.adventureBooster[b]);
        if (c.rankBooster[b] < 0)
            return "the attempt's ranked stock of booster " + std::to_string(b) + " is " +
                   std::to_string(c.rankBooster[b]);
    }
    const int star = int(c.model.Star);
    if (star < 0 || star > 3)
        return "the attempt's star level is " + std::to_string(star);
    return {};
}

std::string CheckStore(const platform::Preferences& store) {
    // The store's reader writes nothing; it only needs a mutable reference by its type.
    game::PlayerService player(const_cast<platform::Preferences&>(store));
    const game::PlayerService::BoosterStock adventure = player.GetDataAdventureMode();
    const game::PlayerService::BoosterStock rank = player.GetDataRankMode();
    for (size_t b = 0; b < game::kBoosterCount; ++b) {
        if (adventure[b] < 0)
            return "the stored adventure stock of booster " + std::to_string(b) + " is " +
                   std::to_string(adventure[b]);
        if (rank[b] < 0)
            return "the stored ranked stock of booster " + std::to_string(b) + " is " +
                   std::to_string(rank[b]);
    }
    const std::vector<uint8_t> stars = player.GetListStars();
    for (size_t i = 0; i < stars.size(); ++i) {
        if (stars[i] > 3)
            return "the store holds " + std::to_string(int(stars[i])) + " stars for level " +
                   std::to_string(i);
    }
    if (player.GetHighestLevel() < 0 || player.GetCurrentLevel() < 0)
        return "a stored level number is negative: highest " +
               std::to_string(player.GetHighestLevel()) + ", current " +
               std::to_string(player.GetCurrentLevel());
    return {};
}

std::string CheckLevelMap(const game::LevelSelect& map, const platform::Preferences& store) {
    game::PlayerService player(const_cast<platform::Preferences&>(store));
    const std::vector<uint8_t> stars = player.GetListStars();
    for (const game::ItemsButton* button : map.Buttons()) {
        if (!button || !button->Object().ActiveInHierarchy())
            continue;
        const int lit = button->LitStars();
        if (lit < 0 || lit > 3)
            return "the map shows " + std::to_string(lit) + " stars on level " +
                   std::to_string(button->Id);
        const size_t id = size_t(std::max(0, button->Id));
        if (!button->IsLocked() && id < stars.size() && lit != int(stars[id]))
            return "the map shows " + std::to_string(lit) + " stars on level " +
                   std::to_string(button->Id) + ", the store holds " +
                   std::to_string(int(stars[id]));
    }
    return {};
}

}  // namespace tools
