/*
 * Passes the audio service on to the scene's sound player and thins out slider clicks.
 */
#include "audio/audio_game.h"

#include "engine/core/runtime.h"

namespace game {

void AudioGame::Initialized(AudioService& audioService) {
    if (sounds)
        sounds->Initialized(audioService);
}

void AudioGame::PlaySliderStep() {
    // Real time, whatever the time scale.
    const double now = GetRuntime().Clock().unscaledTime;
    // The starting value of -1 means no click yet.
    if (lastSliderStep >= 0 && now - lastSliderStep < kSliderStepInterval)
        return;
    lastSliderStep = now;
    PlayButton1();
}

}  // namespace game
