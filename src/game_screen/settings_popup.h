#pragma once

#include <functional>

#include "engine/core/object.h"
#include "engine/ui/slider.h"

namespace game {

// Music and sound volume, the terms and privacy links and, in a game, the quit button.
class SettingsPopup : public engine::Component {
public:
    engine::GameObject* frame = nullptr;
    engine::Slider* musicSlider = nullptr;
    engine::Slider* soundSlider = nullptr;
    engine::GameObject* buttonQuit = nullptr;
    // The pause's other ways on, in a game only.
    engine::GameObject* buttonResume = nullptr;
    engine::GameObject* buttonRestart = nullptr;
    // Home only: starts the game over after two confirmations.
    engine::GameObject* buttonReset = nullptr;

    std::function<void(float)> onButtonSoundChange;
    std::function<void(float)> onButtonMusicChange;
    std::function<void()> onButtonExit;
    std::function<void()> onButtonQuit;
    std::function<void()> onButtonRestart;
    std::function<void()> onButtonReset;
    std::function<void()> onButtonTerms;
    std::function<void()> onButtonPrivacy;

    void ShowPopup();
    // Moves the sliders to the stored volumes without raising a change.
    void LoadSetting(float music, float sound);
    // Hides the quit, resume and restart buttons (the home screen has no level to leave).
    void EnableButtonQuit();
    void SliderMusic(const engine::Slider& slider);
    void SliderSound(const engine::Slider& slider);
    void ButtonExit();
    void ButtonQuit();
    void ButtonRestart();
    void ButtonReset();
    void ButtonTerms();
    void ButtonPrivacy();
};

}  // namespace game
