/*
 * Fills and opens the description popup of the booster a tutorial level introduces, with level
 * numbers indexing both the booster table and the lesson texts.
 */
#include "gameplay/descibe_booster.h"

#include "gameplay/booster_look.h"
#include "ui_kit/pop_in.h"

namespace game {

std::vector<std::string> DescibeBooster::Lessons() {
    std::vector<std::string> lessons;
    // The first level without a booster ends the list, so the text at index i belongs to level i
    // and a gap would cut off later lessons.
    for (int level = 0; const BoosterKind* kind = KindIntroducedAt(level); ++level)
        lessons.emplace_back(kind->lesson);
    return lessons;
}

void DescibeBooster::ChangeContentDescibeBooster(int levelTutorial) {
    if (const BoosterKind* kind = KindIntroducedAt(levelTutorial); kind && imgBooster)
        imgBooster->SetSprite(BoosterSprite(kind->id));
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
