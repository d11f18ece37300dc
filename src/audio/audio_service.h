#pragma once

#include <map>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "common/event.h"
#include "engine/audio/audio.h"
#include "engine/core/object_ref.h"
#include "platform/device.h"

namespace game {

class Music;

// The sound, music and vibration settings of the run, announced to the players of every scene.
// The music player and the own channels are components the runtime frees; the service reaches
// them through references the runtime resolves, so once they are gone every call is silent.
class AudioService {
public:
    // Subscribes the music player and builds one channel per sound on `soundObject`. The haptics
    // may be absent (no vibration on this platform).
    AudioService(Music& music, const std::vector<Sound>& sounds, engine::GameObject& soundObject,
                 platform::Haptics* haptics, platform::Device* device);
    AudioService(const AudioService&) = delete;
    AudioService& operator=(const AudioService&) = delete;

    Event<bool> OnSoundChanged;
    Event<float> OnSoundVolumeChanged;
    Event<bool> OnMusicChanged;
    Event<float> OnMusicVolumeChanged;

    float SoundVolume() const { return soundVolume; }
    float MusicVolume() const { return musicVolume; }
    bool SoundOn() const { return soundOn; }
    bool MusicOn() const { return musicOn; }
    bool VibrateOn() const { return vibrateOn; }

    // Stores, rescales the own channels, then raises OnSoundVolumeChanged.
    void SetSoundVolume(float volume);
    // Stores, then raises OnMusicVolumeChanged; the music player reacts.
    void SetMusicVolume(float volume);
    // Stores; off stops the own channels; then raises OnSoundChanged.
    void SetSoundOn(bool isOn);
    // Stores; plays "music" when on with a positive volume, else stops it; then OnMusicChanged.
    void SetMusicOn(bool isOn);
    void SetVibrate(bool isOn) { vibrateOn = isOn; }

    void PlayMusic();
    void FadeMusic(float time);
    void StopMusic();
    bool IsMusicPlaying() const;
    void StopAllSound();
    void PlayButton1() { PlayOwn("button1"); }
    void PlayButton2() { PlayOwn("button2"); }
    void PlayWin() { PlayOwn("win"); }
    void PlayCountDown() { PlayOwn("countdown"); }
    // One 50 ms vibration when vibration is on and the device is a phone.
    void Vibrate();

    // The service's own channel for a sound name, or null.
    engine::AudioSource* Channel(const std::string& name) const;

private:
    void PlayOwn(const std::string& name);
    Music* Player() const { return music.Get(runtime); }

    bool soundOn = false;
    bool musicOn = false;
    float soundVolume = 0.0f;
    float musicVolume = 0.0f;
    bool vibrateOn = false;
    engine::Runtime& runtime;
    engine::ComponentRef<Music> music;
    platform::Haptics* haptics;
    platform::Device* device;
    std::map<std::string, engine::ComponentRef<engine::AudioSource>> soundAudioSources;
    std::map<std::string, float> soundVolumes;
};

}  // namespace game
