#include <algorithm>
#include <array>

#include "audio/audio_game.h"
#include "engine/core/runtime.h"
#include "engine/tween/tween.h"
#include "gameplay/game_controller.h"
#include "player/collection_store.h"

namespace game {

void GameController::SetupSlotOnTheTray() {
    const engine::Rect slot = firstSlot->LocalRect();
    const float x0 = slot.Center().x;
    widthCard = cardRect->Size().x;
    heightCard = cardRect->Size().y;
    lstSlot.assign(1, x0);
    xLastSlot = x0;
    for (int i = 0; i < 10; ++i) {
        xLastSlot += slot.width - 3.0f;
        lstSlot.push_back(xLastSlot);
    }
}

engine::Vec2 GameController::AdditionalCardPositionOnBar(int indexAdd) const {
    return {lstSlot[size_t(indexAdd)], firstSlot->LocalRect().Center().y};
}

void GameController::PlaceOnSlot(Card* card, int index, float seconds) {
    engine::GameObject* object = &card->Object();
    engine::Tweens(*object).MoveLocal(object, AdditionalCardPositionOnBar(index), seconds);
}

void GameController::MoveCardToBar(Card* card) {
    if (!isClicked || isGameOver)
        return;
    if (audioGame)
        audioGame->PlayPop();
    LogMove(rules::MoveKind::Tap, card->Id);
    CheckListBar(card);
    CoachAfterTap();
}

rules::Tray GameController::TrayRule() const {
    // On the stack: a tap allocates nothing for it.
    std::array<int, rules::Tray::kMaxSlots> ids{};
    std::array<int, rules::Tray::kMaxSlots> kinds{};
    const size_t n = std::min(listCardOnTheTray.size(), ids.size());
    for (size_t i = 0; i < n; ++i) {
        ids[i] = listCardOnTheTray[i]->Id;
        kinds[i] = int(listCardOnTheTray[i]->Type);
    }
    return rules::Tray::Holding({ids.data(), n}, {kinds.data(), n}, model.maxCardOnBar);
}

void GameController::CheckListBar(Card* cardScript) {
    std::vector<Card*>& tray = listCardOnTheTray;
    // The rules say where the card goes and whether it clears; this moves the cards there.
    const rules::Placement placed = TrayRule().Place(cardScript->Id, int(cardScript->Type));
    isUndo = !placed.cleared;
    indexUndo = placed.index;
    if (!placed.cleared) {
        tray.insert(tray.begin() + placed.index, cardScript);
        const bool atEnd = size_t(placed.index) == tray.size() - 1;
        MoveCard(placed.index, cardScript, !atEnd, false, nullptr);
        return;
    }
    // The pair sits right before the card's slot; the three leave the tray list at once.
    const int indexLast = placed.index - 1;
    if (collectionStore)
        collectionStore->MarkCollected(int(cardScript->Type));
    Card* middle = tray[size_t(indexLast)];
    tempCard.push_back(tray[size_t(indexLast - 1)]);
    tempCard.push_back(middle);
    StartRoutine(ShowVFXDestroyCard(middle->Object().WorldPosition()));
    tempCard.push_back(cardScript);
    tray.erase(tray.begin() + (indexLast - 1), tray.begin() + (indexLast + 1));
    MoveCard(indexLast, cardScript, true, true, [this, indexLast, middle] {
        const int count = int(listCardOnTheTray.size());
        for (int i = std::max(indexLast - 1, 0); i < count; ++i)
            PlaceOnSlot(listCardOnTheTray[size_t(i)], i, model.timeBackCard / float(count));
        for (Card* cleared : tempCard) {
            engine::GameObject* object = &cleared->Object();
            const engine::Vec2 s = object->rect.localScale;
            if (s.SqrLength() >= 1e-10f)
                engine::Tweens(*object).ScaleTo(object, {0, 0}, model.timeDestroyCard);
        }
        StartRoutine(ComboInTimeline(middle->Object().WorldPosition()));
        CoachAfterTriple();
        StartRoutine(GameOver());
    });
}

void GameController::MoveCard(int indexList, Card* card, bool isBackCard, bool isRemove,
                              std::function<void()> onRemove) {
    engine::GameObject* object = &card->Object();
    engine::Tweener& tweens = engine::Tweens(*object);
    object->SetParent(firstSlot, true);
    tweens.ScaleTo(object, {1, 1}, model.timeMovingCard);
    if (!isBackCard) {
        PlaceOnSlot(card, indexList, model.timeMovingCard);
        StartRoutine(GameOver());
        return;
    }
    if (!isRemove) {
        BackCardOnBar(indexList + 1);
        PlaceOnSlot(card, indexList, model.timeMovingCard);
        StartRoutine(GameOver());
        return;
    }
    const int count = int(listCardOnTheTray.size());
    for (int i = indexList; i <= count; ++i) {
        if (i - 1 < 0 || i - 1 >= count)
            continue;
        PlaceOnSlot(listCardOnTheTray[size_t(i - 1)], i + 2, model.timeBackCard / float(count));
    }
    tweens.MoveLocal(object, AdditionalCardPositionOnBar(indexList + 1), model.timeMovingCard)
        .OnComplete(std::move(onRemove));
}

void GameController::BackCardOnBar(int index) {
    for (int i = std::max(index, 0); i < int(listCardOnTheTray.size()); ++i)
        PlaceOnSlot(listCardOnTheTray[size_t(i)], i, model.timeBackCard);
}

engine::Routine GameController::ShowVFXDestroyCard(engine::Vec2 pos) {
    co_await engine::Seconds(model.timeMovingCard);
    if (!vfxCard || !destroyCard)
        co_return;
    engine::GameObject* effect = vfxCard->Get(destroyCard);
    effect->SetWorldPosition(pos);
    effect->SetLocalRotation(0.0f);
}

}  // namespace game
