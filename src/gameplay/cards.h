#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/sprite.h"
#include "gameplay/card.h"
#include "gameplay/type_card.h"
#include "levels/level_asset.h"
#include "rules/board.h"

namespace game {

// A level's point as the scene places it.
inline engine::Vec2 ToVec2(LevelPoint p) {
    return {p.x, p.y};
}

// The board as the player sees it: one card object per card of the level, laid out as the level
// places them. The rules' board decides which cards are free and what each shows; this shows it,
// and hands every tap to onMove.
class Cards : public engine::Component {
public:
    // Makes one card under the board container.
    std::function<Card*(engine::GameObject* parent)> cardTemplate = Card::Create;
    // Card number -> its card, for every card created; entries are never removed.
    std::vector<Card*> map;
    std::map<game::Type, engine::Sprite> dictCardClassification;
    // The kind each of the rules' kind numbers shows.
    std::vector<game::Type> kindTypes;
    // The card the hint booster lit, until it is tapped or the board changes.
    Card* hinted = nullptr;
    std::function<void(Card*)> onMove;

    void PassFunc(std::function<void(Card*)> move);
    // Creates one card per card of the level, showing the kind `board` deals it (a number into
    // `lstTypeCard`); the free ones are tappable. The level must outlive the board.
    void Initialize(const LevelAsset& level, const rules::Board& board,
                    const std::vector<TypeCard>& lstTypeCard,
                    const std::map<game::Type, engine::Sprite>& classification);
    // A tap of `card`: the rules refuse it when the card is not free.
    void OnCardClicked(int32_t id, Card* card);
    // The card of card number `id`, or null.
    Card* CardOf(int id) const {
        return id >= 0 && size_t(id) < map.size() ? map[size_t(id)] : nullptr;
    }

    // Lights `card` for the hint booster; ClearHint puts the light out.
    void ShowHint(Card* card);
    void ClearHint();

    // Every card on `board` shows the kind it has now, as after a shuffle.
    void ShowKinds(const rules::Board& board);
    // Shows a card freed, or covered again by an undo.
    void ShowFreed(int id);
    void ShowBlocked(int id);
    // The undone `card` goes back to its place in the pile.
    void ToolUndo(Card* card, engine::Vec2 position);
    // Puts a tray card on the board as a free card at `position` (board coordinates).
    void ToolReturnCard(Card* card, engine::Vec2 position);

    // Taps `card` 0.1 s from now, as a player would.
    engine::Routine OnClickCardTutorial(Card* card);

    // Seconds of the moves back onto the board.
    static constexpr float kReturnTime = 0.2f;

private:
    void ShowKind(Card* card, game::Type type);
    void Bring(Card* card, engine::Vec2 position);
};

}  // namespace game
