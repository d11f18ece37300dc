/*
 * Keeps an audio source and a base volume under each clip name, so a player can look up, stop and
 * scale its clips by name. Create fills both maps; before it, or for an unknown name, lookups give
 * null, false or zero.
 */
#include "audio/clip_channels.h"

namespace game {

void ClipChannels::Create(engine::GameObject& owner, const std::vector<Sound>& clips) {
    for (const Sound& clip : clips) {
        auto* channel = owner.AddComponent<engine::AudioSource>();
        // The clip's volume is only recorded here; SetMaster applies it to the source.
        channel->clip = clip.AudioClip;
        sources[clip.Name] = channel;
        volumes[clip.Name] = clip.Volume;
    }
}

engine::AudioSource* ClipChannels::Channel(const std::string& name) const {
    auto it = sources.find(name);
    return it == sources.end() ? nullptr : it->second;
}

bool ClipChannels::IsPlaying(const std::string& name) const {
    engine::AudioSource* channel = Channel(name);
    return channel && channel->IsPlaying();
}

void ClipChannels::Stop(const std::string& name) {
    if (engine::AudioSource* channel = Channel(name))
        channel->Stop();
}

void ClipChannels::StopAll() {
    for (const auto& [name, channel] : sources)
        channel->Stop();
}

float ClipChannels::VolumeAt(const std::string& name, float master) const {
    auto it = volumes.find(name);
    // A master of 0.5 on a clip of 0.8 gives 0.4.
    return it == volumes.end() ? 0.0f : master * it->second;
}

void ClipChannels::SetMaster(float master) {
    for (const auto& [name, channel] : sources)
        channel->SetVolume(VolumeAt(name, master));
}

}  // namespace game
