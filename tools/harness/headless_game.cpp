/*
 * Puts a whole game together in one process. The constructor installs the fake platform first,
 * then sets the chosen store and ad network over it, and readies clips and scenes, so that Boot
 * finds them in place.
 */
#include "harness/headless_game.h"

#include "app/scenes.h"
#include "audio/clip_library.h"
#include "audio/synth_clips.h"

namespace tools {

void UseSilentClips(engine::Runtime& runtime) {
    // Built on the first call and then kept for the process; a name gets a quarter second of zero
    // samples.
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

HeadlessGame::HeadlessGame(uint64_t seed, platform::Preferences* store, bool useLocalAds)
    : driver(seed), store_(store ? store : &fake.preferences) {
    fake.Install(Runtime());
    platform::Platform& link = Runtime().GetSystem<platform::PlatformLink>().platform;
    link.preferences = store_;
    if (useLocalAds) {
        localAds = std::make_unique<platform::LocalAdNetwork>(Runtime());
        link.ads = localAds.get();
    }
    UseSilentClips(Runtime());
    game::RegisterScenes(Runtime());
}

HeadlessGame::~HeadlessGame() {
    // The link holds a bare pointer to localAds, so the runtime stops before the network is freed.
    Runtime().Shutdown();
    localAds.reset();
}

bool HeadlessGame::Boot(int frames) {
    if (!driver.Boot("Scenes/Entry"))
        return false;
    driver.Frames(frames);
    return true;
}

}  // namespace tools
