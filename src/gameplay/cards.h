#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/sprite.h"
#include "gameplay/card.h"
#include "gameplay/type_card.h"
#include "levels/level_asset.h"
#include "rules/random.h"

namespace game {

// The board: the running level's graph and its cards. Taps of free cards go to the tray through
// onMove; the graph then loses the tapped node and frees what nothing covers any more.
class Cards : public engine::Component {
public:
    // Makes one card under the board container.
    std::function<Card*(engine::GameObject* parent)> cardTemplate = Card::Create;
    // Root of the running level; its Childrens are the free nodes.
    Node* root = nullptr;
    // Node Id -> its card, for every card created; entries are never removed.
    std::vector<Card*> map;
    // The cards lying on the board, in creation order; a card that comes back is appended.
    std::vector<Card*> lstCard;
    std::map<game::Type, engine::Sprite> dictCardClassification;
    // The kinds as dealt, entry i for the card with Id i until the first shuffle.
    std::vector<game::Type> lstType;
    // The nodes the last tap freed, and the node of the last tapped card, for undo.
    std::vector<NodeRef> nodeAddToRoot;
    NodeRef saveNode;
    bool isGameOver = false;
    // Where the deal's randomness started: the same seed deals the same kinds again, and the
    // shuffles of the level draw from where the deal left off, so a run replays from its seed.
    rules::Seed dealSeed;
    rules::Random shuffler;
    // The card the hint booster lit, until it is tapped or the board changes.
    Card* hinted = nullptr;
    std::function<void(Card*)> onMove;
    std::function<void()> onNextLevel;

    void PassFunc(std::function<void(Card*)> move, std::function<void()> nextLevel);
    // Deals the kinds and creates one card per node. The level must outlive the board.
    void Initialize(LevelAsset& level, const std::vector<TypeCard>& lstTypeCard,
                    const std::map<game::Type, engine::Sprite>& classification);
    // Fills lstType with the kinds of the level, in dealing order (not yet shuffled).
    void CreateCard(const LevelAsset& level, const std::vector<TypeCard>& lstTypeCard);
    void GameOver(bool gameOver) { isGameOver = gameOver; }
    // A tap of `card`; taps of cards that are not free (in the tray, flying) are ignored.
    void OnCardClicked(int32_t id, Card* card);
    // Reports an empty board through onNextLevel.
    void CheckCardOnScreen();

    // Lights `card` for the hint booster; ClearHint puts the light out.
    void ShowHint(Card* card);
    void ClearHint();

    // Gives every card on the board a kind anew; counts per kind stay.
    void Shuffle();
    // Puts the last tapped card back at its place and restores the graph as before that tap.
    void ToolUndo(Card* card);
    // Puts a tray card on the board as a free card at `position` (board coordinates).
    void ToolReturnCard(Card* card, engine::Vec2 position);

    // Tutorial levels 0 and 1 put cards into the tray by themselves; other levels nothing.
    void GetCardsForTutorial(int level);
    // Taps `card` 0.1 s from now, as a player would.
    engine::Routine OnClickCardTutorial(Card* card);

    // Seconds of the moves back onto the board.
    static constexpr float kReturnTime = 0.2f;

private:
    void ShowKind(Card* card, game::Type type);
};

}  // namespace game
