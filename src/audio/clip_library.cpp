/*
 * Hands out synthesized clips by name and leaves the making of their samples to a job that each
 * clip carries. Get creates and caches the clip, while StartMaking runs the effects' jobs ahead of
 * use, on a worker thread or through Update. Get takes no lock on the cache, so the worker
 * receives a finished list of clips and never calls it.
 */
#include "audio/clip_library.h"

#include "audio/synth_clips.h"

namespace game {

ClipLibrary::~ClipLibrary() {
    // Must be set before the join: the worker checks it between clips, so the wait lasts at most
    // for the clip in hand.
    stopping_ = true;
    if (worker_.joinable())
        worker_.join();
}

std::shared_ptr<const engine::AudioClip> ClipLibrary::Get(const std::string& name) {
    auto it = cache_->clips.find(name);
    if (it != cache_->clips.end())
        return it->second;
    if (!SynthClips::Has(name))
        return nullptr;
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = name;
    // The job lives in the clip, so the clip outlives every run of it.
    engine::AudioClip* target = clip.get();
    // Captures a plain pointer, because a shared one would make the clip and its job own each
    // other and never be freed.
    clip->job = std::make_shared<engine::ClipJob>(
        [target] { target->samples = std::move(SynthClips::Make(target->name)->samples); });
    cache_->clips[name] = clip;
    return clip;
}

void ClipLibrary::StartMaking(bool onThread) {
    if (started_)
        return;
    started_ = true;
    std::vector<std::shared_ptr<const engine::AudioClip>> effects;
    for (const std::string& name : SynthClips::EffectNames())
        effects.push_back(Get(name));
    if (!onThread) {
        // Reversed because Update takes from the back: effects a, b, c are stored as c, b, a, and
        // a is made first.
        ahead_.assign(effects.rbegin(), effects.rend());
        return;
    }
    worker_ = std::thread([this, effects = std::move(effects)] {
        for (const auto& clip : effects) {
            if (stopping_)
                return;
            if (clip->job)
                clip->job->RunIfIdle();
        }
    });
}

void ClipLibrary::Update(const engine::FrameClock&) {
    // One a frame keeps each frame's share small: a few milliseconds at most.
    while (!ahead_.empty()) {
        const std::shared_ptr<const engine::AudioClip> clip = std::move(ahead_.back());
        ahead_.pop_back();
        // A clip made meanwhile, for instance by being played, does not use up this frame's turn.
        if (clip->Ready())
            continue;
        clip->job->RunIfIdle();
        return;
    }
}

std::vector<Sound> ClipLibrary::SceneSounds() {
    // Base volumes: the clips are levelled alike, so these only shade how present each moment is.
    return {{"pop", Get("pop"), 0.8f},         {"button1", Get("button1"), 0.7f},
            {"button2", Get("button2"), 0.7f}, {"win", Get("win"), 0.9f},
            {"lose", Get("lose"), 0.8f},       {"combo", Get("combo"), 0.8f},
            {"boost", Get("boost"), 0.8f}};
}

std::vector<Sound> ClipLibrary::ServiceSounds() {
    return {{"button1", Get("button1"), 0.7f},
            {"button2", Get("button2"), 0.7f},
            {"win", Get("win"), 0.9f},
            {"countdown", Get("countdown"), 0.8f}};
}

std::vector<Sound> ClipLibrary::MusicTracks() {
    return {{"music", Get("music"), 0.6f}};
}

}  // namespace game
