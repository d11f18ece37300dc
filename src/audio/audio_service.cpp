/*
 * Keeps the sound, music and vibration settings and applies them to the service's own effect
 * channels and to the music player. The setters store the new value first and raise their event
 * last, so a listener that reads the service back sees the new state. Both switches start off and
 * both volumes at zero, so PlayOwn and PlayMusic do nothing until the setters have run.
 */
#include "audio/audio_service.h"

#include "audio/music.h"

namespace game {

namespace {
constexpr const char* kMusicName = "music";
}

AudioService::AudioService(Music& musicPlayer, const std::vector<Sound>& sounds,
                           engine::GameObject& soundObject, platform::Haptics* hapticsLib,
                           platform::Device* deviceInfo)
    : runtime(soundObject.GetRuntime()),
      music(&musicPlayer),
      haptics(hapticsLib),
      device(deviceInfo) {
    // Runs before the loop below, so during this call Channel still returns null for every name.
    musicPlayer.Initialized(*this);
    for (const Sound& sound : sounds) {
        auto* channel = soundObject.AddComponent<engine::AudioSource>();
        channel->clip = sound.AudioClip;
        channel->SetVolume(sound.Volume);
        soundAudioSources[sound.Name] = engine::ComponentRef<engine::AudioSource>(channel);
        // Read back from the channel, so the base for later scaling is the volume the channel
        // really holds.
        soundVolumes[sound.Name] = channel->Volume();
    }
}

void AudioService::SetSoundVolume(float volume) {
    soundVolume = volume;
    for (const auto& [name, ref] : soundAudioSources) {
        // Scales from the stored base and not from the current volume, so repeated changes do not
        // compound: base 0.7 at volume 0.5 gives 0.35, and back at 1 gives 0.7 again.
        if (engine::AudioSource* channel = ref.Get(runtime))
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
    if (Music* player = Player()) {
        if (isOn && musicVolume > 0) {
            player->PlayMusic(kMusicName);
        } else {
            player->StopMusic(kMusicName);
        }
    }
    OnMusicChanged.Raise(musicOn);
}

void AudioService::PlayMusic() {
    Music* player = Player();
    if (player && musicOn && musicVolume > 0)
        player->PlayMusic(kMusicName);
}

void AudioService::FadeMusic(float time) {
    Music* player = Player();
    if (player && musicOn && musicVolume > 0)
        player->FadeMusic(kMusicName, time);
}

void AudioService::StopMusic() {
    if (Music* player = Player())
        player->StopMusic(kMusicName);
}

bool AudioService::IsMusicPlaying() const {
    Music* player = Player();
    return player && player->IsMusicPlaying(kMusicName);
}

void AudioService::StopAllSound() {
    for (const auto& [name, ref] : soundAudioSources) {
        if (engine::AudioSource* channel = ref.Get(runtime))
            channel->Stop();
    }
}

void AudioService::PlayOwn(const std::string& name) {
    // Written as a negated comparison, so a NaN volume is silent too.
    if (!soundOn || !(soundVolume > 0))
        return;
    // A sound list without this name is a build mistake; stay silent rather than fail.
    engine::AudioSource* channel = Channel(name);
    if (!channel)
        return;
    // Channel hands the source out, and a caller may have changed its volume; this restores master
    // times base.
    channel->SetVolume(soundVolume * soundVolumes[name]);
    channel->Play();
}

void AudioService::Vibrate() {
    if (vibrateOn && haptics && device && device->IsMobile())
        haptics->Vibrate(50);
}

// Null covers two cases: a name that was never registered, and a channel whose component no longer
// resolves.
engine::AudioSource* AudioService::Channel(const std::string& name) const {
    auto it = soundAudioSources.find(name);
    return it == soundAudioSources.end() ? nullptr : it->second.Get(runtime);
}

}  // namespace game
