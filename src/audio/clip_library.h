#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/sound.h"
#include "engine/audio/audio.h"
#include "engine/core/system.h"
#include "engine/core/threads.h"

namespace game {

// Clips handed out so far, by name; one set can be shared by several runtimes.
struct ClipCache {
    std::map<std::string, std::shared_ptr<const engine::AudioClip>> clips;
};

// The runtime's synthesized clips. A clip is handed out at once and made when its samples are
// first needed (a sound device playing it, or a silent one timing it), or ahead of that by the
// worker of StartMaking; either way it is made once, and the same on every run.
class ClipLibrary : public engine::System {
public:
    explicit ClipLibrary(engine::Runtime&) : cache_(std::make_shared<ClipCache>()) {}
    ~ClipLibrary() override;
    // Without a worker: makes the next effect still to be made, one a frame.
    void Update(const engine::FrameClock&) override;
    // While effects are still to be made without a worker, so an idle screen makes them too.
    bool IsBusy() const override { return !ahead_.empty(); }

    // The clip of that name, or null when the game has no such sound.
    std::shared_ptr<const engine::AudioClip> Get(const std::string& name);
    // Uses another set of clips (tests share one among their many runtimes).
    void UseCache(std::shared_ptr<ClipCache> cache) { cache_ = std::move(cache); }
    // Makes the effects ahead, so the first of each plays without waiting for it: on a worker
    // thread, or without one a frame at a time. The music is left to whoever plays it first: it
    // is long, and without a sound device it is never needed.
    void StartMaking(bool onThread = engine::kThreads);

    // The effects of a home or game scene's sound player.
    std::vector<Sound> SceneSounds();
    // The audio settings service's own sounds.
    std::vector<Sound> ServiceSounds();
    // The tracks of the music player: "music".
    std::vector<Sound> MusicTracks();

private:
    std::shared_ptr<ClipCache> cache_;
    std::thread worker_;
    // The effects still to be made on the main thread, next first.
    std::vector<std::shared_ptr<const engine::AudioClip>> ahead_;
    bool started_ = false;
    std::atomic<bool> stopping_{false};
};

}  // namespace game
