#pragma once

#include <functional>
#include <string>

#include "engine/core/object.h"
#include "engine/ui/text.h"
#include "platform/preferences.h"

namespace game {

// Tells the player, in plain words, that this run started without their saved progress (or cannot
// keep it) and where their file is.
class StoreNotice : public engine::Component {
public:
    struct Words {
        std::string message;
        std::string where;  // the file the message speaks of
    };

    engine::GameObject* frame = nullptr;
    engine::Text* txtMessage = nullptr;
    engine::Text* txtWhere = nullptr;
    std::function<void()> onButtonOk;

    // What to tell the player about a store that did not open as it should.
    static Words For(const platform::StoreStatus& status);

    void ShowPopup();
    void SetWords(const Words& words);
    void ButtonOk();
};

}  // namespace game
