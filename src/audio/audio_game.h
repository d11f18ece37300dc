#pragma once

#include <string>
#include <string_view>

#include "audio/sounds.h"
#include "engine/core/object.h"

namespace game {

class AudioService;

// The scene's sound facade: one method per game moment, each playing one effect of `sounds`.
class AudioGame : public engine::Component {
public:
    // Real seconds; the home and game settings share it, so both sliders tick alike.
    static constexpr double kSliderStepInterval = 0.12;

    Sounds* sounds = nullptr;

    // Hands the service to the scene's sound player.
    void Initialized(AudioService& audioService);
    void PlayPop() { Play("pop"); }
    void PlayButton1() { Play("button1"); }
    // "button1" for a change of a volume slider. A drag changes the value every frame, and the
    // click restarted sixty times a second is a buzz, so within kSliderStepInterval of the last
    // slider click the change is silent; a single change after a pause always sounds.
    void PlaySliderStep();
    void PlayButton2() { Play("button2"); }
    void PlayWin() { Play("win"); }
    void PlayLose() { Play("lose"); }
    void PlayCombo() { Play("combo"); }
    void PlayUseBooster() { Play("boost"); }
    // An effect a table names, such as a booster's press.
    void PlayEffect(std::string_view name) {
        if (sounds)
            sounds->PlaySound(std::string(name));
    }

private:
    void Play(const char* name) {
        if (sounds)
            sounds->PlaySound(name);
    }

    double lastSliderStep = -1.0;
};

}  // namespace game
