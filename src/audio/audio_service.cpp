#include "audio/audio_service.h"

#include "audio/music.h"

namespace game {

namespace {
constexpr const char* kMusicName = "music";
}

AudioService::AudioService(Music& musicPlayer, const std::vector<Sound>& sounds,
                           engine::GameObject& soundObject, platform::Haptics* hapticsLib,
                           platform::Device* deviceInfo)
    : music(musicPlayer), haptics(hapticsLib), device(deviceInfo) {
    music.Initialized(*this);
    for (const Sound& sound : sounds) {
        auto* channel = soundObject.AddComponent<engine::AudioSource>();
        channel->clip = sound.AudioClip;
        channel->SetVolume(sound.Volume);
        soundAudioSources[sound.Name] = channel;
    }
    for (const auto& [name, channel] : soundAudioSources)
        soundVolumes[name] = channel->Volume();
}

void AudioService::SetSoundVolume(float volume) {
    soundVolume = volume;
    for (const auto& [name, channel] : soundAudioSources) {
        channel->SetVolume(volume * soundVolumes[name]);
    }
    OnSoundVolumeChanged.Raise(soundVolume);
}

void AudioService::SetMusicVolume(float volume) {
    musicVolume = volume;
    OnMusicVolumeChanged.Raise(volume);
}

void AudioService::SetSoundOn(bool isOn) {
    soundOn = isOn;
    if (!isOn)
        StopAllSound();
    OnSoundChanged.Raise(soundOn);
}

void AudioService::SetMusicOn(bool isOn) {
    musicOn = isOn;
    if (isOn && musicVolume > 0) {
        music.PlayMusic(kMusicName);
    } else {
        music.StopMusic(kMusicName);
    }
    OnMusicChanged.Raise(musicOn);
}

void AudioService::PlayMusic() {
    if (musicOn && musicVolume > 0)
        music.PlayMusic(kMusicName);
}

void AudioService::FadeMusic(float time) {
    if (musicOn && musicVolume > 0)
        music.FadeMusic(kMusicName, time);
}

void AudioService::StopMusic() {
    music.StopMusic(kMusicName);
}

bool AudioService::IsMusicPlaying() const {
    return music.IsMusicPlaying(kMusicName);
}

void AudioService::StopAllSound() {
    for (const auto& [name, channel] : soundAudioSources)
        channel->Stop();
}

void AudioService::PlayOwn(const std::string& name) {
    if (!soundOn || !(soundVolume > 0))
        return;
    auto it = soundAudioSources.find(name);
    // A sound list without this name is a build mistake; stay silent rather than fail.
    if (it == soundAudioSources.end())
        return;
    it->second->SetVolume(soundVolume * soundVolumes[name]);
    it->second->Play();
}

void AudioService::Vibrate() {
    if (vibrateOn && haptics && device && device->IsMobile())
        haptics->Vibrate(50);
}

engine::AudioSource* AudioService::Channel(const std::string& name) const {
    auto it = soundAudioSources.find(name);
    return it == soundAudioSources.end() ? nullptr : it->second;
}

}  // namespace game
