#pragma once

#include <functional>
#include <string>

#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "ui_kit/style.h"

// The shaped widgets every screen is built from.
namespace game::ui_kit {

// The colour with another opacity, for frosted and glowing layers.
constexpr engine::Color Faded(engine::Color color, float alpha) {
    color.a = alpha;
    return color;
}

// A child anchored at one point of its parent, its pivot at the same point.
engine::GameObject* Place(engine::GameObject* parent, const std::string& name, engine::Vec2 anchor,
                          engine::Vec2 position, engine::Vec2 size);
// A child stretched over its parent minus the insets.
engine::GameObject* Stretch(engine::GameObject* parent, const std::string& name, float left = 0,
                            float bottom = 0, float right = 0, float top = 0);

engine::ShapeStyle Rounded(engine::Color top, engine::Color bottom, float radius,
                           float shadow = 18.0f);
engine::ShapeStyle PanelStyle();
engine::Image* Fill(engine::GameObject* object, const engine::ShapeStyle& style);
engine::Image* Emoji(engine::GameObject* parent, const std::string& name, const std::string& emoji,
                     engine::Vec2 anchor, engine::Vec2 position, float size);
// A text stretched over its parent.
engine::Text* Label(engine::GameObject* parent, const std::string& name, const std::string& text,
                    float size, engine::Color color = kInk,
                    engine::TextAlign align = engine::TextAlign::Center);

struct ButtonLook {
    engine::Color top;
    engine::Color bottom;
    float radius = 60.0f;
    engine::Color textColor = kWhite;
    float fontSize = 64.0f;
};
// Button kinds by what they do, so the same kind of action looks the same on every screen.
// The one action a screen invites: Play, Claim, Save, Got it, Revive, Next Level.
inline const ButtonLook kPrimary{engine::Color::Hex(0x7ee37c), engine::Color::Hex(0x36b24a), 90};
// Going somewhere: Home, Level Map.
inline const ButtonLook kSecondary{engine::Color::Hex(0x78c4ff), engine::Color::Hex(0x3d86f5), 70};
// A reward or a challenge: Ranked, a booster for a video.
inline const ButtonLook kWarm{engine::Color::Hex(0xffc75f), engine::Color::Hex(0xff8f3a), 70};
// Leaving or starting over: Quit, Replay, and the round close button.
inline const ButtonLook kCaution{engine::Color::Hex(0xff9ec4), engine::Color::Hex(0xf0619a), 70};
// Small links inside a panel: Terms, Privacy.
inline const ButtonLook kChip{engine::Color::Hex(0xffffff), engine::Color::Hex(0xeef0ff), 60, kInk,
                              kBodySize};

struct MadeButton {
    engine::GameObject* object = nullptr;
    engine::Button* button = nullptr;
    engine::Text* label = nullptr;
};
// A shaped button with an optional emoji on the left of its label.
MadeButton MakeButton(engine::GameObject* parent, const std::string& name, engine::Vec2 anchor,
                      engine::Vec2 position, engine::Vec2 size, const ButtonLook& look,
                      const std::string& label, const std::string& emoji,
                      std::function<void()> onClick);

struct MadePopup {
    engine::GameObject* root = nullptr;
    engine::GameObject* frame = nullptr;
    engine::Text* title = nullptr;
};
// A hidden modal panel over a dim; `onClose` (when set) gets a round close button.
MadePopup MakePopup(engine::GameObject* parent, const std::string& name, engine::Vec2 frameSize,
                    const std::string& title, std::function<void()> onClose);

}  // namespace game::ui_kit
