/*
 * Keeps one card object per card number and turns the state of the rules' board into pictures and
 * tappable or blocked looks. A tap runs from the card through OnCardClicked to onMove, and nothing
 * here judges whether it is allowed. Initialize has to run first, since it fills the lookups that
 * the later calls use.
 */
#include "gameplay/cards.h"

#include <string>

#include "engine/core/runtime.h"
#include "engine/tween/tween.h"

namespace game {
namespace {

std::string CardName(size_t id) {
    std::string name = "Card";
    name += std::to_string(id);
    return name;
}

}  // namespace

void Cards::PassFunc(std::function<void(Card*)> move) {
    onMove = std::move(move);
}

void Cards::Initialize(const LevelAsset& level, const rules::Board& board,
                       const std::vector<TypeCard>& lstTypeCard,
                       const std::map<game::Type, engine::Sprite>& classification) {
    dictCardClassification = classification;
    kindTypes.clear();
    // The order of the list matters: kind number 2 on the board shows the third entry.
    for (const TypeCard& kind : lstTypeCard)
        kindTypes.push_back(kind.typeCard);
    // Sized by the level, not the board: with 30 nodes and 27 dealt cards, entries 27 to 29 stay
    // null and CardOf returns null for them.
    map.assign(level.Nodes.size(), nullptr);
    for (size_t i = 0; i < level.Nodes.size() && int(i) < board.CardCount(); ++i) {
        Card* card = cardTemplate(&Object());
        card->Object().SetName(CardName(i));
        ShowKind(card, kindTypes[size_t(board.KindOf(int(i)))]);
        card->Initialize(int32_t(i), ToVec2(level.Nodes[i]->Position),
                         [this](int32_t id, Card* c) { OnCardClicked(id, c); });
        map[i] = card;
    }
    for (int id : board.FreeCards()) {
        if (Card* card = CardOf(id))
            card->SetInteractable(true);
    }
}

void Cards::OnCardClicked(int32_t, Card* card) {
    if (onMove)
        onMove(card);
}

void Cards::ShowHint(Card* card) {
    ClearHint();
    hinted = card;
    if (card)
        card->SetHinted(true);
}

void Cards::ClearHint() {
    if (hinted)
        hinted->SetHinted(false);
    hinted = nullptr;
}

void Cards::ShowKinds(const rules::Board& board) {
    ClearHint();
    for (int id : board.InBoardOrder()) {
        if (Card* card = CardOf(id))
            ShowKind(card, kindTypes[size_t(board.KindOf(id))]);
    }
}

void Cards::ShowFreed(int id) {
    if (Card* card = CardOf(id)) {
        card->SetInteractable(true);
        card->ShowFreed();
    }
}

void Cards::ShowBlocked(int id) {
    if (Card* card = CardOf(id))
        card->SetInteractable(false);
}

void Cards::Bring(Card* card, engine::Vec2 position) {
    engine::GameObject& object = card->Object();
    // The target position is local to the board, so the card joins the board before the move
    // starts.
    object.SetParent(&Object(), true);
    engine::Tweener& tweens = engine::Tweens(object);
    tweens.ScaleTo(&object, {1, 1}, kReturnTime);
    tweens.MoveLocal(&object, position, kReturnTime);
}

void Cards::ToolReturnCard(Card* card, engine::Vec2 position) {
    ClearHint();
    // It keeps the button it had when it was tapped: free, as it lies on nothing.
    Bring(card, position);
}

void Cards::ToolUndo(Card* card, engine::Vec2 position) {
    ClearHint();
    card->SetInteractable(true);
    Bring(card, position);
}

engine::Routine Cards::OnClickCardTutorial(Card* card) {
    // The card must outlive this wait. The call goes straight to onClick, past the button and its
    // interactable flag.
    co_await engine::Seconds(0.1);
    if (card->onClick)
        card->onClick(card->Id, card);
}

void Cards::ShowKind(Card* card, game::Type type) {
    card->Type = type;
    // A type without a sprite changes the card's Type but leaves its picture as it was.
    auto it = dictCardClassification.find(type);
    if (it != dictCardClassification.end())
        card->SetIcon(it->second);
}

}  // namespace game
