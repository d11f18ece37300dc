/*
 * Sets up a complete audio stack for tests, with silent clips and fake haptics and device.
 * Construction follows the dependencies: the scene with its Sounds is booted first, then the music
 * player and the object for the service's own channels are made, then the service over both, and
 * last the scene's player is connected to it.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/game_boot.h"
#include "audio/audio_service.h"
#include "audio/music.h"
#include "audio/sounds.h"

namespace game {

// An audio service over a music player and one scene sound player, on the fake platform.
struct AudioFixture {
    // Declared first and so destroyed last: its runtime holds the objects that music and sounds
    // point to without owning them.
    GameBoot game;
    Music* music = nullptr;
    Sounds* sounds = nullptr;
    std::unique_ptr<AudioService> audio;

    static std::shared_ptr<engine::AudioClip> Clip(double seconds) {
        auto clip = std::make_shared<engine::AudioClip>();
        // Two samples for each step of time, all zero. Truncating before doubling keeps the count
        // even for any length.
        clip->samples.assign(size_t(seconds * engine::AudioClip::kSampleRate) * 2, 0);
        return clip;
    }

    AudioFixture() {
        // Boot loads this scene by name, so the registration has to come first.
        game.Runtime().RegisterScene("Audio", [](engine::Runtime& rt) {
            rt.CreateObject("Scene")->AddComponent<Sounds>(
                std::vector<Sound>{{"pop", Clip(0.2), 0.6f}, {"win", Clip(1.0), 1.0f}});
        });
        game.driver.Boot("Audio");
        engine::Runtime& rt = game.Runtime();
        engine::GameObject* musicObject = rt.CreateObject("Music");
        rt.MarkSurvivor(musicObject);
        music = musicObject->AddComponent<Music>(std::vector<Sound>{{"music", Clip(2.0), 0.5f}});
        engine::GameObject* soundObject = rt.CreateObject("Sound");
        rt.MarkSurvivor(soundObject);
        audio = std::make_unique<AudioService>(*music,
                                               std::vector<Sound>{{"button1", Clip(0.1), 0.8f},
                                                                  {"button2", Clip(0.1), 0.5f},
                                                                  {"win", Clip(1.0), 1.0f},
                                                                  {"countdown", Clip(0.3), 1.0f}},
                                               *soundObject, &game.fake.haptics, &game.fake.device);
        sounds = game.driver.Get<Sounds>("Scene");
        // The scene was booted before the service existed, so its player is handed the service
        // only now.
        sounds->Initialized(*audio);
    }
    ~AudioFixture() {
        // The service goes before the runtime that holds its channels.
        audio.reset();
    }
    // Looked up at each call, so no channel pointer is kept here.
    engine::AudioSource* Track() { return music->Channel("music"); }
};

}  // namespace game
