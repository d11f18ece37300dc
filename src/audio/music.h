#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/event.h"
#include "audio/sound.h"
#include "engine/audio/audio.h"
#include "engine/core/object.h"

namespace game {

class AudioService;

// The background music player on the persistent music object; AudioService drives it by the
// track name "music".
class Music : public engine::Component {
public:
    static constexpr int kFadeSteps = 150;
    static constexpr double kFadeStepWait = 0.01;

    explicit Music(std::vector<Sound> tracks) : musics(std::move(tracks)) {}

    // Keeps the service and follows its music events.
    void Initialized(AudioService& service);
    // Plays the track from its start, looping.
    void PlayMusic(const std::string& name);
    void StopMusic(const std::string& name);
    bool IsMusicPlaying(const std::string& name) const;
    // Starts the track if needed, then lowers it over 150 steps and stops it, restoring its
    // volume. A time of 0 or less stops it at once.
    void FadeMusic(const std::string& name, float time);
    void AudioService_OnMusicChanged(bool isOn);
    void AudioService_OnMusicVolumeChanged(float volume);

    engine::AudioSource* Channel(const std::string& name) const;

    void Awake() override;
    void Start() override;
    void OnDisable() override;

private:
    engine::Routine FadeRoutine(engine::AudioSource* channel, float time);

    std::vector<Sound> musics;
    AudioService* audioService = nullptr;
    std::map<std::string, engine::AudioSource*> audioSources;
    std::map<std::string, float> musicVolumes;
    Subscription onMusicChanged;
    Subscription onMusicVolumeChanged;
};

}  // namespace game
