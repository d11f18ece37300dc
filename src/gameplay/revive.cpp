/*
 * Pops the offer in and passes its two presses to callbacks, when set.
 */
#include "gameplay/revive.h"

#include "ui_kit/pop_in.h"

namespace game {

void Revive::ShowPopup() {
    PopIn(frame);
}

void Revive::ButtonRevive() {
    if (onButtonRevive)
        onButtonRevive();
}

void Revive::ButtonX() {
    if (onButtonX)
        onButtonX();
}

}  // namespace game
