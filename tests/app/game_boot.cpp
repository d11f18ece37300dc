/*
 * Sets up a game for tests on the fake platform. The constructor installs the fakes, swaps in the
 * short clips and registers the scenes before a scene can be booted, and Boot then runs the wanted
 * number of frames.
 */
#include "app/game_boot.h"

#include "app/scenes.h"
#include "audio/synth_clips.h"

namespace game {

std::shared_ptr<ClipCache> QuickTestClips() {
    auto cache = std::make_shared<ClipCache>();
    std::vector<std::string> names = SynthClips::EffectNames();
    names.push_back("music");
    for (const std::string& name : names) {
        auto clip = std::make_shared<engine::AudioClip>();
        clip->name = name;
        clip->samples.assign(size_t(engine::AudioClip::kSampleRate) * 2 / 4, 0);  // 0.25 s
        cache->clips[name] = clip;
    }
    return cache;
}

GameBoot::GameBoot() {
    fake.Install(Runtime());
    Runtime().GetSystem<ClipLibrary>().UseCache(QuickTestClips());
    RegisterScenes(Runtime());
}

bool GameBoot::Boot(std::string_view scene, int frames) {
    // No frame is run when the scene cannot be booted.
    if (!driver.Boot(scene))
        return false;
    driver.Frames(frames);
    return true;
}

}  // namespace game
