#pragma once

#include "audio/sounds.h"
#include "engine/core/object.h"

namespace game {

class AudioService;

// The scene's sound facade: one method per game moment, each playing one effect of `sounds`.
class AudioGame : public engine::Component {
public:
    Sounds* sounds = nullptr;

    // Hands the service to the scene's sound player.
    void Initialized(AudioService& audioService);
    void PlayPop() { Play("pop"); }
    void PlayButton1() { Play("button1"); }
    void PlayButton2() { Play("button2"); }
    void PlayWin() { Play("win"); }
    void PlayLose() { Play("lose"); }
    void PlayCombo() { Play("combo"); }
    void PlayUseBooster() { Play("boost"); }

private:
    void Play(const char* name) {
        if (sounds)
            sounds->PlaySound(name);
    }
};

}  // namespace game
