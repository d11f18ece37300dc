/*
 * Runs the name entry shown after a run. ShowRun sets the words and hides the entry controls when
 * there are no points; NameChanged recolours the rule as the player types, and ButtonSave checks
 * the name again before handing it on. Unset widgets and callbacks are skipped.
 */
#include "gameplay/username.h"

#include "engine/tween/tween.h"
#include "ui_kit/pop_in.h"

namespace game {

void Username::ShowPopup() {
    PopIn(frame);
}

void Username::ShowRun(bool lost, int score) {
    const std::string points = std::to_string(score) + (score == 1 ? " point" : " points");
    if (txtTitle)
        txtTitle->SetText((lost ? "Run lost: " : "Run complete: ") + points);
    const bool entered = score > 0;
    if (txtHint) {
        txtHint->SetText(entered ? "Enter your name for the leaderboard"
                                 : "No points this run, so nothing goes\non the leaderboard");
    }
    for (engine::GameObject* o : {medal, buttonSave, warningText}) {
        if (o)
            o->SetActive(entered);
    }
    if (enterName)
        enterName->Object().SetActive(entered);
    if (buttonSkip) {
        // Alone, the way out takes the middle.
        buttonSkip->SetAnchoredPosition({entered ? -250.0f : 0.0f, 70});
    }
    // The field may still hold a name from before, so the rule's colour is brought in line with
    // it.
    NameChanged(enterName ? enterName->Value() : std::string());
}

void Username::NameChanged(const std::string& name) {
    // Empty counts as neutral here although IsValidName refuses it: nothing has been typed wrong
    // yet.
    if (warningLabel)
        warningLabel->SetColor(name.empty() || IsValidName(name) ? ruleColor : brokenRuleColor);
}

void Username::ButtonSkip() {
    if (onButtonSkip)
        onButtonSkip();
}

bool Username::IsValidName(std::string_view name) {
    if (name.empty())
        return false;
    // Goes byte by byte, so an accented letter in UTF-8 is refused: its bytes lie outside these
    // ranges.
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
    if (warningLabel)
        warningLabel->SetColor(brokenRuleColor);
    if (!warningText)
        return;
    engine::GameObject* warning = warningText;
    // Grows to 1.2 times its size and back, 0.1 seconds each way.
    engine::Tweens(*warning).ScaleTo(warning, {1.2f, 1.2f}, 0.1f).OnComplete([warning] {
        engine::Tweens(*warning).ScaleTo(warning, {1, 1}, 0.1f);
    });
}

}  // namespace game
