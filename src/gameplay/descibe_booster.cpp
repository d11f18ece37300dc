#include "gameplay/descibe_booster.h"

#include "ui_kit/pop_in.h"

namespace game {

void DescibeBooster::ChangeContentDescibeBooster(int levelTutorial) {
    if (imgBooster && levelTutorial >= 0 && size_t(levelTutorial) < spriteBooster.size())
        imgBooster->SetSprite(spriteBooster[size_t(levelTutorial)]);
    if (!textDescibe)
        return;
    if (levelTutorial >= 0 && size_t(levelTutorial) < descibe.size())
        textDescibe->SetText(descibe[size_t(levelTutorial)]);
    else
        textDescibe->SetText({});
}

void DescibeBooster::ShowPopup() {
    PopIn(frame);
}

void DescibeBooster::ButtonExit() {
    if (onButtonExit)
        onButtonExit();
}

}  // namespace game
