/*
 * Links the settings controls to callbacks that the owner binds. Slider handlers pass on the
 * slider's current value, button handlers pass nothing, and an unbound callback makes the press do
 * nothing.
 */
#include "game_screen/settings_popup.h"

#include "ui_kit/pop_in.h"

namespace game {

void SettingsPopup::ShowPopup() {
    PopIn(frame);
}

void SettingsPopup::LoadSetting(float music, float sound) {
    // A notifying setter could send the loaded value back out as if the player had moved the
    // slider.
    if (musicSlider)
        musicSlider->SetValueWithoutNotify(music);
    if (soundSlider)
        soundSlider->SetValueWithoutNotify(sound);
}

void SettingsPopup::EnableButtonQuit() {
    // This only switches buttons off, and nothing here turns them on again. Each may be null,
    // since a screen need not have them all.
    for (engine::GameObject* button : {buttonQuit, buttonResume, buttonRestart}) {
        if (button)
            button->SetActive(false);
    }
}

void SettingsPopup::SliderMusic(const engine::Slider& slider) {
    if (onButtonMusicChange)
        onButtonMusicChange(slider.Value());
}

void SettingsPopup::SliderSound(const engine::Slider& slider) {
    if (onButtonSoundChange)
        onButtonSoundChange(slider.Value());
}

void SettingsPopup::ButtonExit() {
    if (onButtonExit)
        onButtonExit();
}

void SettingsPopup::ButtonQuit() {
    if (onButtonQuit)
        onButtonQuit();
}

void SettingsPopup::ButtonRestart() {
    if (onButtonRestart)
        onButtonRestart();
}

void SettingsPopup::ButtonReset() {
    if (onButtonReset)
        onButtonReset();
}

void SettingsPopup::ButtonTerms() {
    if (onButtonTerms)
        onButtonTerms();
}

void SettingsPopup::ButtonPrivacy() {
    if (onButtonPrivacy)
        onButtonPrivacy();
}

}  // namespace game
