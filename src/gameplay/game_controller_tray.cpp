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

void GameController::CheckListBar(Card* cardScript) {
    isUndo = true;
    std::vector<Card*>& tray = listCardOnTheTray;
    if (tray.empty()) {
        indexUndo = 0;
        tray.push_back(cardScript);
        MoveCard(0, cardScript, false, false, nullptr);
        return;
    }
    int indexLast = -1;
    for (int i = int(tray.size()) - 1; i >= 0; --i) {
        if (tray[size_t(i)]->Type == cardScript->Type) {
            indexLast = i;
            break;
        }
    }
    if (indexLast < 0) {
        tray.push_back(cardScript);
        indexUndo = int(tray.size()) - 1;
        MoveCard(indexUndo, cardScript, false, false, nullptr);
        return;
    }
    tray.insert(tray.begin() + indexLast + 1, cardScript);
    indexUndo = indexLast + 1;
    cardRemove.clear();
    for (Card* card : tray) {
        if (card->Type == cardScript->Type)
            cardRemove.push_back(card);
    }
    if (cardRemove.size() >= 3 && indexLast > 0) {
        isUndo = false;
        if (collectionStore)
            collectionStore->MarkCollected(int(cardScript->Type));
        tempCard.push_back(cardRemove[0]);
        tempCard.push_back(cardRemove[1]);
        StartRoutine(ShowVFXDestroyCard(cardRemove[1]->Object().WorldPosition()));
        tempCard.push_back(cardRemove[2]);
        Card* middle = cardRemove[1];
        cardRemove.clear();
        tray.erase(tray.begin() + (indexLast - 1), tray.begin() + (indexLast + 2));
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
        return;
    }
    cardRemove.clear();
    const bool last = size_t(indexLast + 1) == tray.size() - 1;
    MoveCard(indexLast + 1, cardScript, !last, false, nullptr);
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
