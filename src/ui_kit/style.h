#pragma once

#include "engine/core/math.h"

// The game's look in one place: every screen and popup takes its colours, text sizes and button
// kinds from here, so a change of taste is one edit.
namespace game::ui_kit {

using engine::Color;

// Ink and paper.
inline constexpr Color kInk = Color::Hex(0x3b2f4a);       // titles and body text
inline constexpr Color kSoftInk = Color::Hex(0x7a6d8a);   // hints, captions
inline constexpr Color kFaintInk = Color::Hex(0xa89bb8);  // placeholders, disabled text
inline constexpr Color kWhite = Color::White();
inline constexpr Color kPanelTop = Color::Hex(0xffffff);  // popups and cards
inline constexpr Color kPanelBottom = Color::Hex(0xf6f2ff);
inline constexpr Color kWellTop = Color::Hex(0xf3edff);  // recessed boxes inside a panel
inline constexpr Color kWellBottom = Color::Hex(0xe4daff);
inline constexpr Color kDim = Color::Hex(0x1d1430, 0.55f);  // behind a popup
inline constexpr Color kShadow = Color::Hex(0x3a2a5a, 0.22f);

// Accents.
inline constexpr Color kAccent = Color::Hex(0x7f5cf0);  // sliders, focus, input borders
inline constexpr Color kAccentLight = Color::Hex(0xa98bff);
inline constexpr Color kGoldTop = Color::Hex(0xfff3cf);  // star and reward chips
inline constexpr Color kGoldBottom = Color::Hex(0xffdf8a);
inline constexpr Color kScoreInk = Color::Hex(0xf07a2a);  // points
inline constexpr Color kWarning = Color::Hex(0xe0457b);   // input errors, a full tray

// Three text sizes, in layout units of the 1080-wide canvas.
inline constexpr float kTitleSize = 72.0f;
inline constexpr float kBodySize = 46.0f;
inline constexpr float kCaptionSize = 36.0f;

// Corner radius of popups and of the cards laid on them.
inline constexpr float kPanelRadius = 56.0f;
inline constexpr float kCardRadius = 40.0f;

// A picture tile, on the board and in the home logo: a violet rim under a white face.
inline constexpr Color kTileRimTop = Color::Hex(0xc3b6f7);
inline constexpr Color kTileRimBottom = Color::Hex(0x8f7ce6);
inline constexpr Color kTileRimBorder = Color::Hex(0x5f49c4);
inline constexpr Color kTileFaceTop = Color::Hex(0xffffff);
inline constexpr Color kTileFaceBottom = Color::Hex(0xe6ebf8);

// The backdrop behind home and game: a soft vertical gradient.
struct Backdrop {
    Color top;
    Color bottom;
};
inline constexpr Backdrop kHomeBackdrop{Color::Hex(0x9fd8ff), Color::Hex(0xf7c6e4)};
inline constexpr Backdrop kGameBackdrop{Color::Hex(0x7fc8ff), Color::Hex(0xc7ecff)};

// A star not won yet, on the level map and the rate prompt.
inline constexpr Color kUnlitStar = Color::Hex(0x8a82a0, 0.4f);
// The soft drop under white titles laid on a backdrop.
inline constexpr Color kTitleShadow = Color::Hex(0x4a2a8a, 0.35f);

}  // namespace game::ui_kit
