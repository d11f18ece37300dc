/*
 * Turns tray moves that the rules have already decided into card animation. A tap goes from
 * MoveCardToBar through Play to Present; CheckListBar takes a placed card, with or without a
 * cleared triple, and MoveCard slides it and its neighbours. TraySize and TrayCard already
 * describe the tray after the move while the pictures still catch up. SetupSlotOnTheTray has to
 * run first, since every target is looked up in lstSlot.
 */
#include <algorithm>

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
    // Ten steps after the first make 11 positions, indices 0 to 10. With a slot 100 wide and x0 =
    // 0 they are 0, 97, 194 and so on to 970.
    for (int i = 0; i < 10; ++i) {
        xLastSlot += slot.width - 3.0f;
        lstSlot.push_back(xLastSlot);
    }
}

// The index is not checked, so callers must keep it within lstSlot.
engine::Vec2 GameController::AdditionalCardPositionOnBar(int indexAdd) const {
    return {lstSlot[size_t(indexAdd)], firstSlot->LocalRect().Center().y};
}

void GameController::PlaceOnSlot(Card* card, int index, float seconds) {
    engine::GameObject* object = &card->Object();
    engine::Tweens(*object).MoveLocal(object, AdditionalCardPositionOnBar(index), seconds);
}

void GameController::MoveCardToBar(Card* card) {
    if (!game || !card)
        return;
    const rules::Game::Outcome tap = Play(rules::MoveKind::Tap, card->Id);
    // A refused tap ends here, before the hint, the sound or any card changes.
    if (!tap.Ok())
        return;
    cards->ClearHint();
    if (audioGame)
        audioGame->PlayPop();
    Present(tap.events);
}

void GameController::CheckListBar(Card* cardScript, const rules::Event& placed,
                                  const rules::Event* cleared) {
    if (!cleared) {
        // A card in the last slot pushes nobody aside. One placed in slot 2 of a tray of five
        // makes the cards in 3 and 4 slide.
        const bool atEnd = placed.slot == TraySize() - 1;
        MoveCard(placed.slot, cardScript, !atEnd, false, nullptr);
        if (game->GetEnd() != rules::End::Lost)
            CoachAfterTrayChange();
        return;
    }
    // The pair sat right before the card's slot; the three left the tray at once.
    const int indexLast = placed.slot - 1;
    if (collectionStore)
        collectionStore->MarkCollected(int(cardScript->Type));
    Card* middle = cards->CardOf(cleared->pair[1]);
    tempCard.push_back(cards->CardOf(cleared->pair[0]));
    tempCard.push_back(middle);
    StartRoutine(ShowVFXDestroyCard(middle->Object().WorldPosition()));
    tempCard.push_back(cardScript);
    // The landing callback finds its entry by this index, since more entries may have been added
    // by then; it skips the entry if the list has become shorter.
    const size_t step = scoreAt.size();
    scoreAt.push_back({middle, {}, false});
    MoveCard(indexLast, cardScript, true, true, [this, indexLast, step] {
        const int count = TraySize();
        // Closes the gap left by the triple. An empty tray skips the loop, so the division by
        // count never meets zero.
        for (int i = std::max(indexLast - 1, 0); i < count; ++i)
            PlaceOnSlot(TrayCard(i), i, model.timeBackCard / float(count));
        for (Card* gone : tempCard) {
            engine::GameObject* object = &gone->Object();
            const engine::Vec2 s = object->rect.localScale;
            // A card already shrunk to almost nothing gets no second tween.
            if (s.SqrLength() >= 1e-10f)
                engine::Tweens(*object).ScaleTo(object, {0, 0}, model.timeDestroyCard);
        }
        // Its points rise from where the pair's second card stood as the third landed.
        if (step < scoreAt.size()) {
            scoreAt[step].at = scoreAt[step].middle->Object().WorldPosition();
            scoreAt[step].landed = true;
        }
        // At most one of these two acts: the first leaves WaitTriple for Showing, and the second
        // wants WaitFive.
        CoachAfterTriple();
        CoachAfterTrayChange();
    });
}

// onRemove is called only when isBackCard and isRemove are both true, once the card has landed;
// the other paths drop it.
void GameController::MoveCard(int indexList, Card* card, bool isBackCard, bool isRemove,
                              std::function<void()> onRemove) {
    engine::GameObject* object = &card->Object();
    engine::Tweener& tweens = engine::Tweens(*object);
    // Slot positions are in firstSlot's own space, so the card becomes its child before it is
    // moved.
    object->SetParent(firstSlot, true);
    tweens.ScaleTo(object, {1, 1}, model.timeMovingCard);
    if (!isBackCard) {
        PlaceOnSlot(card, indexList, model.timeMovingCard);
        return;
    }
    if (!isRemove) {
        BackCardOnBar(indexList + 1);
        PlaceOnSlot(card, indexList, model.timeMovingCard);
        return;
    }
    const int count = TraySize();
    // The tray has already lost three cards, but their pictures still stand. With the third card
    // landing in slot 4, indexList is 3, so the card now at index 2 moves to slot 5, clear of the
    // triple, until onRemove brings it back to 2.
    for (int i = indexList; i <= count; ++i) {
        if (i - 1 < 0 || i - 1 >= count)
            continue;
        PlaceOnSlot(TrayCard(i - 1), i + 2, model.timeBackCard / float(count));
    }
    tweens.MoveLocal(object, AdditionalCardPositionOnBar(indexList + 1), model.timeMovingCard)
        .OnComplete(std::move(onRemove));
}

void GameController::BackCardOnBar(int index) {
    for (int i = std::max(index, 0); i < TraySize(); ++i)
        PlaceOnSlot(TrayCard(i), i, model.timeBackCard);
}

engine::Routine GameController::ShowVFXDestroyCard(engine::Vec2 pos) {
    // Waits out the card's flight, so the effect appears as the triple completes. pos was read
    // before the wait.
    co_await engine::Seconds(model.timeMovingCard);
    if (!vfxCard || !destroyCard)
        co_return;
    engine::GameObject* effect = vfxCard->Get(destroyCard);
    effect->SetWorldPosition(pos);
    effect->SetLocalRotation(0.0f);
}

}  // namespace game
