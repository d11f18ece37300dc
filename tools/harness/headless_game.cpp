#include "harness/headless_game.h"

#include "app/scenes.h"
#include "audio/clip_library.h"
#include "audio/synth_clips.h"

namespace tools {

void UseSilentClips(engine::Runtime& runtime) {
    static const std::shared_ptr<game::ClipCache> cache = [] {
        auto made = std::make_shared<game::ClipCache>();
        std::vector<std::string> names = game::SynthClips::EffectNames();
        names.push_back("music");
        for (const std::string& name : names) {
            auto clip = std::make_shared<engine::AudioClip>();
            clip->name = name;
            clip->samples.assign(size_t(engine::AudioClip::kSampleRate) / 4, 0);
            made->clips[name] = clip;
        }
        return made;
    }();
    runtime.GetSystem<game::ClipLibrary>().UseCache(cache);
}

HeadlessGame::HeadlessGame(uint64_t seed, platform::Preferences* store)
    : driver(seed), store_(store ? store : &fake.preferences) {
    fake.Install(Runtime());
    Runtime().GetSystem<platform::PlatformLink>().platform.preferences = store_;
    UseSilentClips(Runtime());
    game::RegisterScenes(Runtime());
}

bool HeadlessGame::Boot(int frames) {
    if (!driver.Boot("Scenes/Entry"))
        return false;
    driver.Frames(frames);
    return true;
}

}  // namespace tools
