/*
 * Sets what the rules hold against what the game shows and stores, and returns the first mismatch
 * as one line of text, or an empty string. CheckCards and CheckAttempt read a running controller,
 * CheckStore reads the saved player data, and CheckLevelMap compares the map's buttons with that
 * same data. No state is kept between calls, so a result speaks for the moment of the call.
 * Because a check returns at its first finding, a second mismatch in the same function shows once
 * the first is gone.
 */
#include "monkey/invariants.h"

#include <algorithm>
#include <map>
#include <vector>

#include "engine/ui/text.h"
#include "gameplay/cards.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_scene.h"
#include "gameplay/game_view.h"
#include "home/level_select.h"
#include "player/player_service.h"

namespace tools {
namespace {

std::string CardName(const game::Card* card) {
    return "card " + std::to_string(card->Id);
}

}  // namespace

// Works by elimination: it compares the totals, files each card under one place while looking for
// doubles, then counts the places to find cards that have none. The counts of kinds come last and
// rely on those places being right.
std::string CheckCards(const game::GameController& c) {
    const rules::Game* rules = c.Rules();
    // Between levels there is nothing to compare, so a missing level, card set or rules object
    // counts as no break.
    if (!c.levelLoaded || !c.cards || !rules)
        return {};
    const game::Cards& cards = *c.cards;
    const rules::Board& board = rules->GetBoard();
    const rules::Tray& tray = rules->GetTray();
    const size_t total = c.level.Nodes.size();
    // The three counts must agree first, because the loops below run over the board's ids and the
    // last count is held against the level's nodes.
    if (cards.map.size() != total || size_t(board.CardCount()) != total)
        return "the level has " + std::to_string(total) + " cards, the board made " +
               std::to_string(cards.map.size()) + " and the rules deal " +
               std::to_string(board.CardCount());
    std::map<const game::Card*, std::string> place;
    // emplace refuses a key that is already there and hands back the old entry, so a card filed
    // twice is reported with both places, such as "card 7 is both on the board and in the tray".
    auto put = [&place](const game::Card* card, const char* where) -> std::string {
        auto [it, fresh] = place.emplace(card, where);
        if (!fresh)
            return CardName(card) + " is both " + it->second + " and " + where;
        return {};
    };
    for (int id = 0; id < board.CardCount(); ++id) {
        const game::Card* card = cards.CardOf(id);
        if (!card)
            return "card " + std::to_string(id) + " is lost: the board has no card for it";
        // Ids that have left the board are still looked up above, so a lost card is found wherever
        // the rules have it. Their place comes from the two loops that follow.
        if (!board.OnBoard(id))
            continue;
        if (std::string e = put(card, "on the board"); !e.empty())
            return e;
        // As the player sees it: out of the tray, and tappable exactly when free.
        if (card->Object().Parent() == c.firstSlot)
            return CardName(card) + " is on the board but shows in the tray";
        if (card->Interactable() != board.IsFree(id))
            return CardName(card) +
                   (board.IsFree(id) ? " is free but shows blocked" : " is covered but takes taps");
    }
    // The tray gives ids where the cleared list gives cards. Both end up as card pointers, so the
    // same card met through either is seen as one.
    for (int id : tray.Cards()) {
        const game::Card* card = cards.CardOf(id);
        if (std::string e = put(card, "in the tray"); !e.empty())
            return e;
        if (card->Object().Parent() != c.firstSlot)
            return CardName(card) + " is in the tray but shows elsewhere";
    }
    for (const game::Card* card : c.tempCard) {
        if (std::string e = put(card, "cleared"); !e.empty())
            return e;
    }
    // No card was filed twice if this point is reached, so a smaller count means cards without a
    // place. With 30 cards, 20 on the board, 4 in the tray and 5 cleared make 29, and one is
    // missing.
    if (place.size() != total)
        return "the level has " + std::to_string(total) + " cards, and " +
               std::to_string(place.size()) + " are on the board, in the tray or cleared";

    if (tray.Size() > tray.Capacity()) {
        return "the tray holds " + std::to_string(tray.Size()) + " cards, its capacity is " +
               std::to_string(tray.Capacity());
    }
    // Counts while reading and returns at the third card of a kind, so a pair passes and a full
    // match left lying in the tray does not.
    std::map<int, int> kinds;
    for (int kind : tray.Kinds()) {
        if (++kinds[kind] >= 3)
            return "the tray holds three cards of kind " + std::to_string(kind);
    }
    std::map<int, int> cleared;
    for (const game::Card* card : c.tempCard)
        ++cleared[int(card->Type)];
    // Cards leave in matches of three, so 6 cleared cards of a kind pass and 4 leave a remainder
    // of 1 and are reported.
    for (const auto& [kind, count] : cleared) {
        if (count % 3 != 0)
            return std::to_string(count) + " cards of kind " + std::to_string(kind) +
                   " are cleared, not a multiple of three";
    }
    return {};
}

// Without rules no attempt is running and there is nothing to check. The stock read here is the
// attempt's own; CheckStore looks at the saved ones.
std::string CheckAttempt(const game::GameController& c) {
    const rules::Game* rules = c.Rules();
    if (!rules)
        return {};
    for (size_t b = 0; b < game::kBoosterCount; ++b) {
        if (rules->GetStock()[b] < 0)
            return "the attempt's stock of booster " + std::to_string(b) + " is " +
                   std::to_string(rules->GetStock()[b]);
    }
    const int star = int(rules->Stars());
    if (star < 0 || star > 3)
        return "the attempt's star level is " + std::to_string(star);
    // The screen shows the score the rules count.
    const game::GameScene* hud = c.view ? c.view->gameScene : nullptr;
    // The text must equal the plain decimal number, so a separator or leading zero in the label
    // would count as a break. A scene without a view or score text is passed over.
    if (hud && hud->txtScore && hud->txtScore->text != std::to_string(rules->Score()))
        return "the screen shows score " + hud->txtScore->text + ", the rules count " +
               std::to_string(rules->Score());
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
        // The values are unsigned bytes, so the upper bound is the one that needs a test.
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
        // Empty slots and hidden buttons are skipped, as the player sees no stars on them.
        if (!button || !button->Object().ActiveInHierarchy())
            continue;
        const int lit = button->LitStars();
        if (lit < 0 || lit > 3)
            return "the map shows " + std::to_string(lit) + " stars on level " +
                   std::to_string(button->Id);
        // A negative id is raised to 0 before the cast, which would otherwise turn it into a huge
        // index.
        const size_t id = size_t(std::max(0, button->Id));
        // Locked levels, and levels past the end of the stored list, have no stored value to
        // match, so for them the range test above is the whole check.
        if (!button->IsLocked() && id < stars.size() && lit != int(stars[id]))
            return "the map shows " + std::to_string(lit) + " stars on level " +
                   std::to_string(button->Id) + ", the store holds " +
                   std::to_string(int(stars[id]));
    }
    return {};
}

}  // namespace tools
