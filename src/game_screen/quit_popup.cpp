/*
 * Passes each answer to its callback; a press with no callback bound does nothing.
 */
#include "game_screen/quit_popup.h"

#include "ui_kit/pop_in.h"

namespace game {

void QuitPopup::ShowPopup() {
    PopIn(frame);
}

void QuitPopup::ButtonYes() {
    if (onButtonQuitGame)
        onButtonQuitGame();
}

void QuitPopup::ButtonNo() {
    if (onButtonExit)
        onButtonExit();
}

}  // namespace game
