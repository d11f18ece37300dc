#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"

namespace game {

// Name entry at the end of a ranked run.
class Username : public engine::Component {
public:
    engine::GameObject* frame = nullptr;
    engine::InputField* enterName = nullptr;
    engine::GameObject* warningText = nullptr;
    // The rule's words: neutral until the typed name breaks the rule.
    engine::Text* warningLabel = nullptr;
    engine::Text* txtTitle = nullptr;
    engine::Text* txtHint = nullptr;
    engine::GameObject* medal = nullptr;
    engine::GameObject* buttonSave = nullptr;
    engine::GameObject* buttonSkip = nullptr;
    engine::Color ruleColor = engine::Color::Hex(0x8a7c9b);
    engine::Color brokenRuleColor = engine::Color::Hex(0xe0457b);
    std::function<void(const std::string&)> onButtonSave;
    // Leaves without entering the run.
    std::function<void()> onButtonSkip;
    // Raised when Save refuses the name, so the press still sounds.
    std::function<void()> onNameRefused;

    void ShowPopup();
    // Words and buttons for the run that ended: a loss says so; every title shows the score;
    // a run without points has nothing to enter and only leaves.
    void ShowRun(bool lost, int score);
    // Neutral rule text for an empty or valid name, the warning colour for one that breaks it.
    void NameChanged(const std::string& name);
    void ButtonSkip();
    // Raises onButtonSave with a valid name; otherwise raises onNameRefused and the warning pulses.
    void ButtonSave();
    // One or more ASCII letters or digits, nothing else.
    static bool IsValidName(std::string_view name);
};

}  // namespace game
