#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace game {

// A short notice over the game: no connection, or a level that could not be opened.
class NoticePopup : public engine::Component {
public:
    engine::GameObject* frame = nullptr;
    engine::Text* txtTitle = nullptr;
    engine::Image* imgIcon = nullptr;
    engine::Text* txtMessage = nullptr;
    engine::Text* txtButton = nullptr;
    // The button leaves for home when the level cannot be played; otherwise it closes.
    bool leadsHome = false;

    // The popup entrance: the panel grows from nothing in 0.1 s.
    void ShowPopup();
    void SetMessage(const std::string& message);
    // The message, and the title, picture and button that go with leaving or staying.
    void Prepare(const std::string& message, bool goHome);
};

}  // namespace game
