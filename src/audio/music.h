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

// The background music player on the persistent music object; AudioService drives it by the
// track name "music".
class Music : public engine::Component {
public:
    static constexpr int kFadeSteps = 150;
    static constexpr double kFadeStepWait = 0.01;
    // How long the track takes to fade out after a scene that does not play it replaces the one
    // that did, and to come back when a scene starts it during that fade.
    static constexpr float kSceneFade = 0.4f;

    explicit Music(std::vector<Sound> tracks) : musics(std::move(tracks)) {}

    // Keeps the service and follows its music events.
    void Initialized(AudioService& service);
    // Plays the track from its start, looping. A track already playing carries on (scenes that
    // share it hand it over without a break), rising back if it was fading out.
    void PlayMusic(const std::string& name);
    void StopMusic(const std::string& name);
    bool IsMusicPlaying(const std::string& name) const;
    // Starts the track if needed, then lowers it over 150 steps and stops it, restoring its
    // volume. A time of 0 or less stops it at once.
    void FadeMusic(const std::string& name, float time);
    void AudioService_OnMusicChanged(bool isOn);
    // Rescales every track; one silenced by it stops, and one brought back from silence starts.
    void AudioService_OnMusicVolumeChanged(float volume);

    engine::AudioSource* Channel(const std::string& name) const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    engine::Routine FadeRoutine(engine::AudioSource* channel, float time);
    // Moves the track's volume linearly to `to` (or to its stopping point) over kSceneFade.
    engine::Routine SceneFade(std::string name, bool out);
    float TargetVolume(const std::string& name) const;

    std::vector<Sound> musics;
    AudioService* audioService = nullptr;
    ClipChannels channels;
    Subscription onMusicChanged;
    Subscription onMusicVolumeChanged;
    // The scene that last started or claimed the music, and the running scene fade.
    std::string ownerScene;
    engine::RoutineId sceneFade;
    bool sceneFading = false;
    bool fadingOut = false;
};

}  // namespace game
