/*
 * Assembles the settings popup from ui_kit parts: a popup shell, a SettingsPopup component on its
 * root, two volume rows and the buttons along the bottom. The widgets keep no logic here; each
 * callback captures the component's raw pointer and forwards to one of its methods. The component
 * must therefore live as long as the widgets that can still call it.
 */
#include "home/settings_popup_builder.h"

#include "engine/ui/slider.h"
#include "ui_kit/widgets.h"

namespace game {

using engine::Color;
using engine::GameObject;
using namespace ui_kit;

namespace {

// Builds one row and returns the Slider, which sits on the track and not on the row. `y` is
// measured from the parent's top edge, so rows further down take more negative values; at -190 and
// -390, rows 170 high keep 30 between them.
engine::Slider* VolumeSlider(GameObject* parent, const std::string& name, const std::string& emoji,
                             const std::string& label, float y) {
    GameObject* row = Place(parent, name + "Row", {0.5f, 1}, {0, y}, {720, 170});
    Emoji(row, "Icon", emoji, {0, 0.5f}, {0, 0}, 100);
    GameObject* labelArea = Place(row, "LabelArea", {0, 1}, {130, 0}, {400, 70});
    Label(labelArea, "Label", label, 48, kInk, engine::TextAlign::Left);
    // The 130 inset and the 590 width add up to the row's 720. The track takes the plain `name`,
    // and the row gets the "Row" suffix.
    GameObject* track = Place(row, name, {0, 0}, {130, 20}, {590, 64});
    Fill(track, Rounded(Color::Hex(0xe6e0f5), Color::Hex(0xd9d0ee), 32, 0));
    GameObject* fill = track->CreateChild("Fill");
    fill->StretchToParent();
    // Fill and knob both opt out of raycasts, which leaves the track, the object that holds the
    // Slider, to take the pointer.
    Fill(fill, Rounded(Color::Hex(0xa98bff), Color::Hex(0x7f5cf0), 32, 0))->raycastTarget = false;
    GameObject* handle = Place(track, "Handle", {0, 0.5f}, {0, 0}, {96, 96});
    // Centring the pivot makes the handle's position mean its middle; at 96 high it stands 16
    // above and below the 64 high track.
    handle->rect.pivot = {0.5f, 0.5f};
    engine::ShapeStyle knob = Rounded(Color::Hex(0xffffff), Color::Hex(0xf1ecff), 48, 12);
    knob.circle = true;
    knob.borderWidth = 4;
    knob.border = Color::Hex(0x7f5cf0);
    Fill(handle, knob)->raycastTarget = false;
    auto* slider = track->AddComponent<engine::Slider>();
    slider->fill = fill;
    slider->handle = handle;
    return slider;
}

}  // namespace

SettingsPopup* BuildSettingsPopup(GameObject* parent, std::function<void()> onClose,
                                  bool withQuit) {
    // The quit button needs a row of its own under the sliders.
    const float height = withQuit ? 980.0f : 820.0f;
    // `onClose` is moved into the popup here and must not be used further down.
    MadePopup popup = MakePopup(parent, "Settings", {860, height}, "Settings", std::move(onClose));
    auto* settings = popup.root->AddComponent<SettingsPopup>();
    settings->frame = popup.frame;
    settings->musicSlider = VolumeSlider(popup.frame, "MusicSlider", "🎵", "Music", -190);
    settings->soundSlider = VolumeSlider(popup.frame, "SoundSlider", "🔊", "Sound", -390);
    // The float the event carries is ignored: the handler gets the slider itself, looked up
    // through the component when the event fires.
    settings->musicSlider->onValueChanged.AddListener(
        [settings](float) { settings->SliderMusic(*settings->musicSlider); });
    settings->soundSlider->onValueChanged.AddListener(
        [settings](float) { settings->SliderSound(*settings->soundSlider); });
    settings->buttonQuit = MakeButton(popup.frame, "ButtonQuit", {0.5f, 0}, {0, 200}, {520, 120},
                                      kCaution, "Quit", "🚪", [settings] { settings->ButtonQuit(); })
                               .object;
    // Centres at -190 and 190 with widths of 340 leave 40 between the two buttons.
    MakeButton(popup.frame, "ButtonTerms", {0.5f, 0}, {-190, 60}, {340, 120}, kChip, "Terms", "📄",
               [settings] { settings->ButtonTerms(); });
    MakeButton(popup.frame, "ButtonPrivacy", {0.5f, 0}, {190, 60}, {340, 120}, kChip, "Privacy",
               "🔒", [settings] { settings->ButtonPrivacy(); });
    return settings;
}

}  // namespace game
