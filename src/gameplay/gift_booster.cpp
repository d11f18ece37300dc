/*
 * Flies the badge of a free booster from the popup's picture to the booster's button.
 * ShowGiftBooster stores the target, the callback and the picture, so it has to come before
 * ShowPopup, which plays the steps, each started when the one before completes.
 */
#include "gameplay/gift_booster.h"

#include "engine/tween/tween.h"

namespace game {

void GiftBooster::ShowGiftBooster(Booster booster, engine::Vec2 endPosition,
                                  std::function<void()> done) {
    endPos = endPosition;
    donePopup = std::move(done);
    if (imgBooster)
        imgBooster->SetSprite(spriteBooster[size_t(booster)]);
}

void GiftBooster::ShowPopup() {
    if (!frame || !rectTransformNumber || !imgBooster)
        return;
    engine::GameObject* number = rectTransformNumber;
    number->SetLocalScale({1, 1});
    // Read before the next line moves the badge onto the picture, as the first hop leads back
    // here.
    startPos = number->WorldPosition();
    number->SetWorldPosition(imgBooster->Object().WorldPosition());
    frame->SetLocalScale({0, 0});
    engine::Tweener& tweens = engine::Tweens(*frame);
    tweens.ScaleTo(frame, {1, 1}, 0.1f).OnComplete([this, number] {
        engine::Tweener& t = engine::Tweens(*number);
        t.MoveWorld(number, startPos, 0.3f).OnComplete([this, number] {
            engine::Tweener& flight = engine::Tweens(*number);
            // Turn and flight run together; only the flight's end starts the next step.
            flight.RotateTo(number, 0.0f, 1.2f);
            flight.MoveWorld(number, endPos, 1.2f).OnComplete([this, number] {
                engine::Tweens(*number).ScaleTo(number, {0, 0}, 0.1f);
                engine::Tweens(*frame).ScaleTo(frame, {0, 0}, 0.1f).OnComplete([this] {
                    if (donePopup)
                        donePopup();
                    Object().SetActive(false);
                });
            });
        });
    });
}

}  // namespace game
