/*
 * Dresses a level button for one map entry and passes its taps on. SetItemInfo rewrites the look
 * each time, as a reused button still carries its last entry's stars and background.
 * ChangeBGCurrentLevel has to come after it, or the background is overwritten.
 */
#include "home/items_button.h"

#include <string>

namespace game {

void ItemsButton::SetItemInfo(const ItemMapInfo& item, int id, engine::GameObject* parent,
                              float /*scale*/) {
    Id = id;
    if (parent && Object().Parent() != parent)
        Object().SetParent(parent, false);
    // Zero stars is an open level not yet won, so only a negative count locks.
    const bool locked = item.numberStar < 0;
    if (BG) {
        const bool lockedLook = locked && spriteLocked.kind != engine::Sprite::Kind::None;
        BG->SetSprite(lockedLook ? spriteLocked : spriteNormal);
    }
    for (engine::Image* s : stars) {
        if (!s)
            continue;
        s->SetSprite(starDark);
        s->SetColor(starDarkColor);
    }
    if (lockMap)
        lockMap->SetActive(locked);
    // Id counts from 0, so the button with Id 0 reads "1".
    if (txtNumberMap)
        txtNumberMap->SetText(locked ? "" : std::to_string(Id + 1));
    if (button)
        button->interactable = !locked;
    if (starArea)
        starArea->SetActive(!locked);
    if (locked)
        return;
    // Bounded both ways: a count of 5 still lights three stars.
    for (int i = 0; i < item.numberStar && i < int(stars.size()); ++i) {
        if (engine::Image* s = stars[size_t(i)]) {
            s->SetSprite(starLight);
            s->SetColor(engine::Color::White());
        }
    }
}

void ItemsButton::ChangeBGCurrentLevel() {
    if (BG)
        BG->SetSprite(spriteCurrentLevel);
}

void ItemsButton::ClickedItem() {
    if (OnItemClicked)
        OnItemClicked();
}

int ItemsButton::LitStars() const {
    int lit = 0;
    for (engine::Image* s : stars) {
        if (s && s->sprite == starLight && s->color == engine::Color::White())
            lit++;
    }
    return lit;
}

}  // namespace game
