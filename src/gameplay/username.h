#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/ui/input_field.h"

namespace game {

// Name entry at the end of a ranked run.
class Username : public engine::Component {
public:
    engine::GameObject* frame = nullptr;
    engine::InputField* enterName = nullptr;
    engine::GameObject* warningText = nullptr;
    std::function<void(const std::string&)> onButtonSave;
    // Raised when Save refuses the name, so the press still sounds.
    std::function<void()> onNameRefused;

    void ShowPopup();
    // Raises onButtonSave with a valid name; otherwise raises onNameRefused and the warning pulses.
    void ButtonSave();
    // One or more ASCII letters or digits, nothing else.
    static bool IsValidName(std::string_view name);
};

}  // namespace game
