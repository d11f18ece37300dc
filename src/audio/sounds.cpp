/*
 * Plays effects on named channels at the service's sound volume. PlaySound and FadeSound look the
 * channel up and return quietly when the name has none. Initialized stores the service that Start
 * reads, so it has to run first for the opening volume to be other than zero; later changes arrive
 * through the two subscriptions, which end when the player is disabled.
 */
#include "audio/sounds.h"

#include "audio/audio_service.h"

namespace game {

void Sounds::Awake() {
    channels.Create(Object(), sounds);
}

void Sounds::Start() {
    channels.SetMaster(audioService ? audioService->SoundVolume() : 0.0f);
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
    return channels.Channel(name);
}

void Sounds::PlaySound(const std::string& name) {
    engine::AudioSource* channel = Channel(name);
    if (!channel)
        return;
    channel->loop = false;
    channel->Play();
}

void Sounds::StopSound(const std::string& name) {
    channels.Stop(name);
}

bool Sounds::IsSoundPlaying(const std::string& name) const {
    return channels.IsPlaying(name);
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
    // Kept both to size the steps and to restore the channel, so the next play is not left silent.
    const float volumeTemp = channel->Volume();
    float elapsed = 0;
    if (time > 0) {
        while (elapsed < time) {
            const float dt = kFixedDeltaTime;
            co_await engine::Seconds(dt);
            // With a time of 1 s and steps of 0.02 s, each step removes about a fiftieth of the
            // starting volume.
            channel->SetVolume(channel->Volume() - volumeTemp / (time / dt));
            elapsed += dt;
        }
    }
    // A time of zero or less comes straight here and stops the effect at once.
    channel->Stop();
    channel->SetVolume(volumeTemp);
}

void Sounds::AudioService_OnSoundChanged(bool isOn) {
    if (!isOn)
        channels.StopAll();
}

void Sounds::AudioService_OnSoundVolumeChanged(float volume) {
    channels.SetMaster(volume);
}

}  // namespace game
