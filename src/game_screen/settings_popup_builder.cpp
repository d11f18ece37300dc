/*
 * Builds the settings popup's object tree under a given parent and returns its component with
 * widget pointers and handlers filled in. BuildSettingsPopup makes the frame first, then attaches
 * SettingsPopup to the popup's root, because the handlers capture that component. Two volume rows
 * hang from the frame's top and the buttons stand on its bottom edge, all at fixed coordinates.
 * The handlers hold the component as a plain pointer, so it has to be alive whenever a button or
 * slider fires.
 */
#include "game_screen/settings_popup_builder.h"

#include "engine/ui/slider.h"
#include "ui_kit/widgets.h"

namespace game {

using engine::GameObject;
using namespace ui_kit;

namespace {

constexpr float kRowWidth = 740;
constexpr float kRowHeight = 170;

// One volume row: a sunk card with the icon, the label and the slider.
engine::Slider* VolumeSlider(GameObject* parent, const std::string& name, const std::string& emoji,
                             const std::string& label, float y) {
    GameObject* row = Place(parent, name + "Row", {0.5f, 1}, {0, y}, {kRowWidth, kRowHeight});
    Fill(row, Rounded(kWellTop, kWellBottom, kCardRadius, 0))->raycastTarget = false;
    Emoji(row, "Icon", emoji, {0, 0.5f}, {28, 0}, 96);
    GameObject* labelArea = Place(row, "LabelArea", {0, 1}, {150, -14}, {400, 64});
    Label(labelArea, "Label", label, kBodySize, kInk, engine::TextAlign::Left);
    // The track stops short of the card's edge so the knob at full volume stays inside.
    constexpr float kTrackLeft = 156;
    // The track is 740 - 156 - 62 = 522 wide. A knob 84 across, centred on the track's right end,
    // reaches 42 past it and leaves 20 units of card.
    constexpr float kTrackRight = 62;
    GameObject* track =
        Place(row, name, {0, 0}, {kTrackLeft, 30}, {kRowWidth - kTrackLeft - kTrackRight, 44});
    engine::ShapeStyle groove = Rounded(kWellBottom, kPanelTop, 22, 0);
    groove.borderWidth = 3;
    groove.border = kWhite;
    // The groove's raycastTarget is left alone while the card, the fill and the knob give theirs
    // up, so a press on the knob falls through to the track, the object that carries the Slider.
    Fill(track, groove);
    GameObject* fill = track->CreateChild("Fill");
    fill->StretchToParent();
    Fill(fill, Rounded(kAccentLight, kAccent, 22, 0))->raycastTarget = false;
    GameObject* handle = Place(track, "Handle", {0, 0.5f}, {0, 0}, {84, 84});
    // With the pivot in the middle, the handle's position is the knob's centre rather than its
    // left edge.
    handle->SetPivot({0.5f, 0.5f});
    engine::ShapeStyle knob = Rounded(kPanelTop, kPanelBottom, 42, 12);
    knob.circle = true;
    knob.borderWidth = 6;
    knob.border = kAccent;
    Fill(handle, knob)->raycastTarget = false;
    auto* slider = track->AddComponent<engine::Slider>();
    slider->fill = fill;
    slider->handle = handle;
    return slider;
}

}  // namespace

SettingsPopup* BuildSettingsPopup(GameObject* parent, std::function<void()> onClose,
                                  bool withQuit) {
    // In a game the pause's three ways on take two rows under the sliders; at home the reset
    // takes one.
    const float height = withQuit ? 1050.0f : 900.0f;
    // The 150 extra units open up between the sliders and the buttons. They match the step from
    // the button row at 190 to the resume button at 340.
    MadePopup popup = MakePopup(parent, "Settings", {860, height}, "Settings", std::move(onClose));
    auto* settings = popup.root->AddComponent<SettingsPopup>();
    settings->frame = popup.frame;
    settings->musicSlider = VolumeSlider(popup.frame, "MusicSlider", "🎵", "Music", -170);
    settings->soundSlider = VolumeSlider(popup.frame, "SoundSlider", "🔊", "Sound", -360);
    // The handler ignores the value it is given and reads the slider through the component when it
    // fires, so the field has to be set first.
    settings->musicSlider->onValueChanged.AddListener(
        [settings](float) { settings->SliderMusic(*settings->musicSlider); });
    settings->soundSlider->onValueChanged.AddListener(
        [settings](float) { settings->SliderSound(*settings->soundSlider); });
    // Built on both screens; the home screen hides them (EnableButtonQuit).
    {
        settings->buttonResume =
            MakeButton(popup.frame, "ButtonResume", {0.5f, 0}, {0, 340}, {720, 130}, kPrimary,
                       "Resume", "▶", [settings] { settings->ButtonExit(); })
                .object;
        // Restart and Home share the row at 190 with the reset button below, so the two sets must
        // not be visible together.
        settings->buttonRestart =
            MakeButton(popup.frame, "ButtonRestart", {0.5f, 0}, {-185, 190}, {350, 120}, kChip,
                       "Restart level", "", [settings] { settings->ButtonRestart(); })
                .object;
        settings->buttonQuit =
            MakeButton(popup.frame, "ButtonQuit", {0.5f, 0}, {185, 190}, {350, 120}, kCaution,
                       "Home", "🏠", [settings] { settings->ButtonQuit(); })
                .object;
    }
    if (!withQuit) {
        // The reset button exists only in the layout without quit; otherwise buttonReset keeps its
        // initial value.
        settings->buttonReset =
            MakeButton(popup.frame, "ButtonReset", {0.5f, 0}, {0, 190}, {520, 120}, kCaution,
                       "Reset progress", "", [settings] { settings->ButtonReset(); })
                .object;
    }
    MakeButton(popup.frame, "ButtonTerms", {0.5f, 0}, {-185, 50}, {340, 110}, kChip, "Terms", "📄",
               [settings] { settings->ButtonTerms(); });
    MakeButton(popup.frame, "ButtonPrivacy", {0.5f, 0}, {185, 50}, {340, 110}, kChip, "Privacy",
               "🔒", [settings] { settings->ButtonPrivacy(); });
    return settings;
}

}  // namespace game
