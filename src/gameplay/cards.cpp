#include "gameplay/cards.h"

#include <algorithm>
#include <string>

#include "engine/core/runtime.h"
#include "engine/tween/tween.h"
#include "rules/deal.h"

namespace game {
namespace {

std::string CardName(size_t id) {
    std::string name = "Card";
    name += std::to_string(id);
    return name;
}

}  // namespace

void Cards::PassFunc(std::function<void(Card*)> move, std::function<void()> nextLevel) {
    onMove = std::move(move);
    onNextLevel = std::move(nextLevel);
}

void Cards::CreateCard(const LevelAsset& level, const std::vector<TypeCard>& lstTypeCard) {
    lstType.clear();
    for (int kind : rules::DealKindsInOrder(int(level.Nodes.size()), int(lstTypeCard.size())))
        lstType.push_back(lstTypeCard[size_t(kind)].typeCard);
}

void Cards::Initialize(LevelAsset& level, const std::vector<TypeCard>& lstTypeCard,
                       const std::map<game::Type, engine::Sprite>& classification) {
    dictCardClassification = classification;
    root = &level.Root;
    map.clear();
    // The same deal the solver checks: dealing order, then ordered by a fresh 128-bit key each,
    // drawn from the runtime's generator where it stands, which then goes on after the deal.
    lstType.clear();
    engine::Random& rng = GetRuntime().Rng();
    dealSeed = rules::Seed{rng.State()};
    rules::Random dealer(dealSeed);
    const std::vector<int> kinds =
        rules::DealKinds(int(level.Nodes.size()), int(lstTypeCard.size()), dealer);
    rng.SetState(dealer.State().state);
    shuffler = dealer;
    lstType.reserve(kinds.size());
    for (int kind : kinds)
        lstType.push_back(lstTypeCard[size_t(kind)].typeCard);

    map.assign(level.Nodes.size(), nullptr);
    lstCard.reserve(level.Nodes.size());
    for (size_t i = 0; i < level.Nodes.size() && i < lstType.size(); ++i) {
        Card* card = cardTemplate(&Object());
        card->Object().SetName(CardName(i));
        ShowKind(card, lstType[i]);
        card->Initialize(int32_t(i), level.Nodes[i]->Position,
                         [this](int32_t id, Card* c) { OnCardClicked(id, c); });
        lstCard.push_back(card);
        map[size_t(level.Nodes[i]->Id)] = card;
    }
    for (const NodeRef& node : root->Childrens) {
        if (Card* card = map[size_t(node->Id)])
            card->SetInteractable(true);
    }
}

void Cards::OnCardClicked(int32_t id, Card* card) {
    if (isGameOver || !root)
        return;
    // Only a free card is tapped; a card in the tray or on its way there keeps its button.
    auto free = std::find_if(root->Childrens.begin(), root->Childrens.end(),
                             [id](const NodeRef& n) { return n->Id == id; });
    if (free == root->Childrens.end())
        return;
    NodeRef node = *free;

    ClearHint();
    if (onMove)
        onMove(card);
    std::erase_if(lstCard, [id](const Card* c) { return c->Id == id; });
    saveNode = node;
    root->Childrens.erase(std::find(root->Childrens.begin(), root->Childrens.end(), node));
    nodeAddToRoot.clear();
    for (const NodeRef& child : node->Childrens) {
        if (child->ParentCount <= 1)
            nodeAddToRoot.push_back(child);
        child->ParentCount--;
    }
    root->Childrens.insert(root->Childrens.end(), nodeAddToRoot.begin(), nodeAddToRoot.end());
    for (const NodeRef& n : nodeAddToRoot) {
        if (Card* freed = map[size_t(n->Id)]) {
            freed->SetInteractable(true);
            freed->ShowFreed();
        }
    }
    CheckCardOnScreen();
}

void Cards::CheckCardOnScreen() {
    if (root && root->Childrens.empty() && onNextLevel)
        onNextLevel();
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

void Cards::Shuffle() {
    ClearHint();
    lstType.clear();
    for (const Card* card : lstCard)
        lstType.push_back(card->Type);
    shuffler.OrderByKeys(lstType);
    // The runtime's generator draws as many keys as the shuffle took, so what it gives later (the
    // next level's deal, the gift) is what it was before shuffles drew from the level's own
    // stream, and recorded scripts still play as they were recorded.
    engine::Random& rng = GetRuntime().Rng();
    for (size_t i = 0; i < lstType.size(); ++i)
        rng.NextKey();
    for (size_t i = 0; i < lstCard.size(); ++i)
        ShowKind(lstCard[i], lstType[i]);
}

void Cards::ToolReturnCard(Card* card, engine::Vec2 position) {
    ClearHint();
    engine::GameObject& object = card->Object();
    object.SetParent(&Object(), true);
    engine::Tweener& tweens = engine::Tweens(object);
    tweens.ScaleTo(&object, {1, 1}, kReturnTime);
    tweens.MoveLocal(&object, position, kReturnTime);
    lstCard.push_back(card);
    auto node = std::make_shared<Node>();
    node->Id = card->Id;
    node->Position = position;
    root->Childrens.push_back(std::move(node));
}

void Cards::ToolUndo(Card* card) {
    if (!saveNode || !root)
        return;
    ClearHint();
    for (const NodeRef& n : nodeAddToRoot) {
        if (Card* freed = map[size_t(n->Id)])
            freed->SetInteractable(false);
        std::erase(root->Childrens, n);
    }
    for (const NodeRef& child : saveNode->Childrens)
        child->ParentCount++;
    root->Childrens.push_back(saveNode);

    lstCard.push_back(card);
    card->SetInteractable(true);
    engine::GameObject& object = card->Object();
    object.SetParent(&Object(), true);
    engine::Tweener& tweens = engine::Tweens(object);
    tweens.ScaleTo(&object, {1, 1}, kReturnTime);
    tweens.MoveLocal(&object, saveNode->Position, kReturnTime);
    nodeAddToRoot.clear();
}

void Cards::ShowKind(Card* card, game::Type type) {
    card->Type = type;
    auto it = dictCardClassification.find(type);
    if (it != dictCardClassification.end())
        card->SetIcon(it->second);
}

}  // namespace game
