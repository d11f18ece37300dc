#include "gameplay/username.h"

#include "engine/tween/tween.h"
#include "ui_kit/pop_in.h"

namespace game {

void Username::ShowPopup() {
    PopIn(frame);
}

bool Username::IsValidName(std::string_view name) {
    if (name.empty())
        return false;
    for (char ch : name) {
        const bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
        const bool digit = ch >= '0' && ch <= '9';
        if (!letter && !digit)
            return false;
    }
    return true;
}

void Username::ButtonSave() {
    const std::string name = enterName ? enterName->Value() : std::string();
    if (IsValidName(name)) {
        if (onButtonSave)
            onButtonSave(name);
        return;
    }
    if (onNameRefused)
        onNameRefused();
    if (!warningText)
        return;
    engine::GameObject* warning = warningText;
    engine::Tweens(*warning).ScaleTo(warning, {1.2f, 1.2f}, 0.1f).OnComplete([warning] {
        engine::Tweens(*warning).ScaleTo(warning, {1, 1}, 0.1f);
    });
}

}  // namespace game
