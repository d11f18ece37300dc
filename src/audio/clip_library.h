#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "engine/audio/audio.h"
#include "engine/core/system.h"

namespace game {

// Clips already made, by name; one set can be shared by several runtimes.
struct ClipCache {
    std::map<std::string, std::shared_ptr<const engine::AudioClip>> clips;
};

// The runtime's synthesized clips, each made once on first use.
class ClipLibrary : public engine::System {
public:
    explicit ClipLibrary(engine::Runtime&) : cache_(std::make_shared<ClipCache>()) {}
    void Update(const engine::FrameClock&) override {}

    // The clip of that name, or null when the game has no such sound.
    std::shared_ptr<const engine::AudioClip> Get(const std::string& name);
    // Uses another set of clips (tests share one among their many runtimes).
    void UseCache(std::shared_ptr<ClipCache> cache) { cache_ = std::move(cache); }
    // Makes every clip now, so the first scene does not wait for them.
    void MakeAll();

    // The effects of a home or game scene's sound player.
    std::vector<Sound> SceneSounds();
    // The audio settings service's own sounds.
    std::vector<Sound> ServiceSounds();
    // The tracks of the music player: "music".
    std::vector<Sound> MusicTracks();

private:
    std::shared_ptr<ClipCache> cache_;
};

}  // namespace game
