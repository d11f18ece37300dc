#include "audio/clip_library.h"

#include "audio/synth_clips.h"

namespace game {

std::shared_ptr<const engine::AudioClip> ClipLibrary::Get(const std::string& name) {
    auto it = cache_->clips.find(name);
    if (it != cache_->clips.end())
        return it->second;
    auto clip = SynthClips::Make(name);
    if (clip)
        cache_->clips[name] = clip;
    return clip;
}

void ClipLibrary::MakeAll() {
    for (const std::string& name : SynthClips::EffectNames())
        Get(name);
    Get("music");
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
