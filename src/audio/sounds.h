#pragma once

#include <string>
#include <vector>

#include "audio/clip_channels.h"
#include "audio/sound.h"
#include "common/event.h"
#include "engine/audio/audio.h"
#include "engine/core/object.h"

namespace game {

class AudioService;

// A scene's player of short effects by name, following the service's sound settings.
class Sounds : public engine::Component {
public:
    // The step of the sound fade, in seconds of game time.
    static constexpr float kFixedDeltaTime = 0.02f;

    explicit Sounds(std::vector<Sound> effects) : sounds(std::move(effects)) {}

    // Keeps the service and follows its sound events until this player is disabled.
    void Initialized(AudioService& service);
    // Plays from the start; a playing effect restarts rather than overlapping itself.
    void PlaySound(const std::string& name);
    void StopSound(const std::string& name);
    bool IsSoundPlaying(const std::string& name) const;
    // Starts the effect if needed, lowers it to nothing over `time`, stops it and restores its
    // volume.
    void FadeSound(const std::string& name, float time);
    void AudioService_OnSoundChanged(bool isOn);
    void AudioService_OnSoundVolumeChanged(float volume);

    engine::AudioSource* Channel(const std::string& name) const;

    void Awake() override;
    void Start() override;
    void OnDisable() override;

private:
    engine::Routine FadeRoutine(engine::AudioSource* channel, float time);

    std::vector<Sound> sounds;
    AudioService* audioService = nullptr;
    ClipChannels channels;
    Subscription onSoundChanged;
    Subscription onSoundVolumeChanged;
};

}  // namespace game
