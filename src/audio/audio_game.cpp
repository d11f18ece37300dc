#include "audio/audio_game.h"

namespace game {

void AudioGame::Initialized(AudioService& audioService) {
    if (sounds)
        sounds->Initialized(audioService);
}

}  // namespace game
