#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"

namespace game {

// The game's own sounds, synthesized: 44.1 kHz 16-bit stereo, the same samples on every run.
class SynthClips {
public:
    // Loudest 50 ms of every effect is brought to this RMS (full scale = 1).
    static constexpr float kEffectLoudness = 0.2f;
    // The music sits under the effects.
    static constexpr float kMusicLoudness = 0.12f;
    // No sample goes above this, a decibel under full scale.
    static constexpr float kPeakCeiling = 0.89f;
    static constexpr double kLoudnessWindow = 0.05;

    // "pop", "button1", "button2", "win", "lose", "combo", "boost", "countdown".
    static const std::vector<std::string>& EffectNames();
    // An effect or "music"; null for a name the game has no sound for.
    static std::shared_ptr<engine::AudioClip> Make(const std::string& name);
    // True for the names Make knows.
    static bool Has(const std::string& name);
    // The looping background track, about 48 s, whose end runs straight into its start.
    static std::shared_ptr<engine::AudioClip> MakeMusic();

    // The RMS of the loudest window, as used for levelling (full scale = 1). Both make the clip
    // first when it is still to be made.
    static double Loudness(const engine::AudioClip& clip);
    static double Peak(const engine::AudioClip& clip);
};

}  // namespace game
