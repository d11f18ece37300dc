#include "audio/music.h"

#include "audio/audio_service.h"

namespace game {

void Music::Awake() {
    for (const Sound& track : musics) {
        auto* channel = Object().AddComponent<engine::AudioSource>();
        channel->clip = track.AudioClip;
        audioSources[track.Name] = channel;
        musicVolumes[track.Name] = track.Volume;
    }
}

void Music::Start() {
    const float master = audioService ? audioService->MusicVolume() : 0.0f;
    for (const auto& [name, channel] : audioSources)
        channel->SetVolume(master * musicVolumes[name]);
}

void Music::OnDisable() {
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
    auto it = audioSources.find(name);
    return it == audioSources.end() ? nullptr : it->second;
}

void Music::PlayMusic(const std::string& name) {
    engine::AudioSource* channel = Channel(name);
    if (!channel)
        return;
    // Our channels read the loop flag when playback starts, so it is set first.
    channel->loop = true;
    channel->Play();
}

void Music::StopMusic(const std::string& name) {
    if (engine::AudioSource* channel = Channel(name))
        channel->Stop();
}

bool Music::IsMusicPlaying(const std::string& name) const {
    engine::AudioSource* channel = Channel(name);
    return channel && channel->IsPlaying();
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
    if (isOn)
        return;
    for (const auto& [name, channel] : audioSources)
        channel->Stop();
}

void Music::AudioService_OnMusicVolumeChanged(float volume) {
    for (const auto& [name, channel] : audioSources) {
        channel->SetVolume(musicVolumes[name] * volume);
        if (!channel->IsPlaying() && channel->Volume() > 0) {
            PlayMusic(name);
        }
    }
}

}  // namespace game
