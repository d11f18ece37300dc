#include "audio/sounds.h"

#include "audio/audio_service.h"

namespace game {

void Sounds::Awake() {
    for (const Sound& effect : sounds) {
        auto* channel = Object().AddComponent<engine::AudioSource>();
        channel->clip = effect.AudioClip;
        audioSources[effect.Name] = channel;
        soundVolumes[effect.Name] = effect.Volume;
    }
}

void Sounds::Start() {
    const float master = audioService ? audioService->SoundVolume() : 0.0f;
    for (const auto& [name, channel] : audioSources)
        channel->SetVolume(master * soundVolumes[name]);
}

void Sounds::OnDisable() {
    onSoundChanged.Reset();
    onSoundVolumeChanged.Reset();
}

void Sounds::Initialized(AudioService& service) {
    audioService = &service;
    onSoundChanged =
        service.OnSoundChanged.Add([this](bool on) { AudioService_OnSoundChanged(on); });
    onSoundVolumeChanged = service.OnSoundVolumeChanged.Add(
        [this](float volume) { AudioService_OnSoundVolumeChanged(volume); });
}

engine::AudioSource* Sounds::Channel(const std::string& name) const {
    auto it = audioSources.find(name);
    return it == audioSources.end() ? nullptr : it->second;
}

void Sounds::PlaySound(const std::string& name) {
    engine::AudioSource* channel = Channel(name);
    if (!channel)
        return;
    channel->loop = false;
    channel->Play();
}

void Sounds::StopSound(const std::string& name) {
    if (engine::AudioSource* channel = Channel(name))
        channel->Stop();
}

bool Sounds::IsSoundPlaying(const std::string& name) const {
    engine::AudioSource* channel = Channel(name);
    return channel && channel->IsPlaying();
}

void Sounds::FadeSound(const std::string& name, float time) {
    engine::AudioSource* channel = Channel(name);
    if (!channel)
        return;
    if (!channel->IsPlaying())
        channel->Play();
    StartRoutine(FadeRoutine(channel, time));
}

engine::Routine Sounds::FadeRoutine(engine::AudioSource* channel, float time) {
    const float volumeTemp = channel->Volume();
    float elapsed = 0;
    if (time > 0) {
        while (elapsed < time) {
            const float dt = kFixedDeltaTime;
            co_await engine::Seconds(dt);
            channel->SetVolume(channel->Volume() - volumeTemp / (time / dt));
            elapsed += dt;
        }
    }
    channel->Stop();
    channel->SetVolume(volumeTemp);
}

void Sounds::AudioService_OnSoundChanged(bool isOn) {
    if (isOn)
        return;
    for (const auto& [name, channel] : audioSources)
        channel->Stop();
}

void Sounds::AudioService_OnSoundVolumeChanged(float volume) {
    for (const auto& [name, channel] : audioSources)
        channel->SetVolume(soundVolumes[name] * volume);
}

}  // namespace game
