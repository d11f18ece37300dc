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

    std::function<void(float)> onButtonSoundChange;
    std::function<void(float)> onButtonMusicChange;
    std::function<void()> onButtonExit;
    std::function<void()> onButtonQuit;
    std::function<void()> onButtonTerms;
    std::function<void()> onButtonPrivacy;

    void ShowPopup();
    // Moves the sliders to the stored volumes without raising a change.
    void LoadSetting(float music, float sound);
    // Hides the quit button (the home screen has nothing to quit).
    void EnableButtonQuit();
    void SliderMusic(const engine::Slider& slider);
    void SliderSound(const engine::Slider& slider);
    void ButtonExit();
    void ButtonQuit();
    void ButtonTerms();
    void ButtonPrivacy();
};

}  // namespace game
