#pragma once

#include <map>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "engine/audio/audio.h"
#include "engine/core/object.h"

namespace game {

// The channels of a clip player (music or effects): one audio source per named clip on the
// player's object, each at the master volume times the clip's own volume.
class ClipChannels {
public:
    // Adds a source for every clip to `owner`.
    void Create(engine::GameObject& owner, const std::vector<Sound>& clips);
    engine::AudioSource* Channel(const std::string& name) const;
    bool IsPlaying(const std::string& name) const;
    void Stop(const std::string& name);
    void StopAll();
    // The clip's volume under this master volume.
    float VolumeAt(const std::string& name, float master) const;
    // Sets every channel to its volume under this master volume.
    void SetMaster(float master);
    const std::map<std::string, engine::AudioSource*>& All() const { return sources; }

private:
    std::map<std::string, engine::AudioSource*> sources;
    std::map<std::string, float> volumes;
};

}  // namespace game
