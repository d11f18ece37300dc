/*
 * Plays looping background tracks on named channels and ties what is heard to the current scene
 * and the service's settings. PlayMusic records the scene that asked; Update compares that record
 * with the current scene and starts a fade-out once they differ, which a later PlayMusic can turn
 * round. One routine handle and two flags describe the scene fade, so a new fade stops the old one
 * first. Initialized has to come before Start for the opening volume to be the service's rather
 * than zero.
 */
#include "audio/music.h"

#include <algorithm>

#include "audio/audio_service.h"
#include "engine/core/runtime.h"

namespace game {

void Music::Awake() {
    channels.Create(Object(), musics);
}

void Music::Start() {
    channels.SetMaster(audioService ? audioService->MusicVolume() : 0.0f);
}

void Music::OnDisable() {
    // The handlers capture this, so both subscriptions are dropped when the component is disabled.
    onMusicChanged.Reset();
    onMusicVolumeChanged.Reset();
}

void Music::Initialized(AudioService& service) {
    audioService = &service;
    onMusicChanged =
        service.OnMusicChanged.Add([this](bool on) { AudioService_OnMusicChanged(on); });
    onMusicVolumeChanged = service.OnMusicVolumeChanged.Add(
        [this](float volume) { AudioService_OnMusicVolumeChanged(volume); });
}

engine::AudioSource* Music::Channel(const std::string& name) const {
    return channels.Channel(name);
}

void Music::PlayMusic(const std::string& name) {
    engine::AudioSource* channel = Channel(name);
    if (!channel)
        return;
    // Claimed even when the track is already playing, or Update would fade it out in the new
    // scene.
    ownerScene = GetRuntime().CurrentSceneName();
    if (channel->IsPlaying()) {
        channel->loop = true;
        if (fadingOut) {
            StopRoutine(sceneFade);
            sceneFade = StartRoutine(SceneFade(name, false));
        }
        return;
    }
    // Our channels read the loop flag when playback starts, so it is set first.
    channel->loop = true;
    channel->Play();
}

void Music::Update() {
    if (fadingOut || GetRuntime().CurrentSceneName() == ownerScene)
        return;
    // One channel is faded at a time, as there is one sceneFade handle. A finished fade-out claims
    // the current scene, which ends this search.
    for (const auto& [name, channel] : channels.All()) {
        if (channel->IsPlaying()) {
            StopRoutine(sceneFade);
            sceneFade = StartRoutine(SceneFade(name, true));
            return;
        }
    }
}

float Music::TargetVolume(const std::string& name) const {
    return channels.VolumeAt(name, audioService ? audioService->MusicVolume() : 0.0f);
}

engine::Routine Music::SceneFade(std::string name, bool out) {
    engine::AudioSource* channel = Channel(name);
    sceneFading = true;
    fadingOut = out;
    // Starting from the present volume lets a fade that is turned round rise without a jump.
    const float from = channel->Volume();
    // 0.4 s at 60 frames a second gives 24 steps, and at least one step is kept.
    const int frames = std::max(1, int(kSceneFade * 60.0f + 0.5f));
    for (int i = 1; i <= frames; ++i) {
        co_await engine::NextFrame();
        const float to = out ? 0.0f : TargetVolume(name);
        channel->SetVolume(from + (to - from) * float(i) / float(frames));
    }
    if (out) {
        // Stopping first keeps the restored volume from being heard.
        channel->Stop();
        channel->SetVolume(TargetVolume(name));
        // Stopped, it is nobody's until a scene starts it again.
        ownerScene = GetRuntime().CurrentSceneName();
    }
    fadingOut = false;
    sceneFading = false;
}

void Music::StopMusic(const std::string& name) {
    channels.Stop(name);
}

bool Music::IsMusicPlaying(const std::string& name) const {
    return channels.IsPlaying(name);
}

void Music::FadeMusic(const std::string& name, float time) {
    engine::AudioSource* channel = Channel(name);
    if (!channel)
        return;
    if (!channel->IsPlaying())
        channel->Play();
    StartRoutine(FadeRoutine(channel, time));
}

engine::Routine Music::FadeRoutine(engine::AudioSource* channel, float time) {
    const float volumeTemp = channel->Volume();
    if (!(time > 0)) {
        channel->Stop();
        channel->SetVolume(volumeTemp);
        co_return;
    }
    // A time of 3 gives 3 / 0.02 = 150, so each of the 150 steps takes 1/150 of the starting
    // volume.
    const float stepVolume = volumeTemp / (time / 0.02f);
    for (int i = 0; i < kFadeSteps;) {
        co_await engine::Seconds(kFadeStepWait);
        channel->SetVolume(channel->Volume() - stepVolume);
        i++;
    }
    channel->Stop();
    channel->SetVolume(volumeTemp);
}

void Music::AudioService_OnMusicChanged(bool isOn) {
    if (!isOn)
        channels.StopAll();
}

void Music::AudioService_OnMusicVolumeChanged(float volume) {
    // A slider move wins over a scene fade in progress.
    if (sceneFading) {
        // Left running, the fade would overwrite the volume set below on its next frame.
        StopRoutine(sceneFade);
        sceneFading = false;
        fadingOut = false;
    }
    channels.SetMaster(volume);
    // A silent track is stopped rather than left running, so no scene carries it on unheard; it
    // starts again from its beginning when the volume comes back.
    for (const auto& [name, channel] : channels.All()) {
        if (!(channel->Volume() > 0)) {
            channel->Stop();
        } else if (!channel->IsPlaying()) {
            PlayMusic(name);
        }
    }
}

}  // namespace game
