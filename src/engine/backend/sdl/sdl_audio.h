#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio.h"

struct Mix_Chunk;

namespace engine {

// Audio through SDL2_mixer: one mixer channel per audio source. Open() fails (with the reason) when
// no device opens; the caller then keeps the silent output.
class SdlAudioOutput : public AudioOutput {
public:
    SdlAudioOutput() = default;
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    bool Open(std::string* error);
    bool IsOpen() const { return open_; }

    int OpenChannel() override;
    void CloseChannel(int channel) override;
    void Play(int channel, std::shared_ptr<const AudioClip> clip, float volume, bool loop) override;
    void Stop(int channel) override;
    void SetVolume(int channel, float volume) override;
    bool IsPlaying(int channel) const override;

private:
    struct Chunk {
        std::shared_ptr<const AudioClip> clip;
        Mix_Chunk* chunk = nullptr;
    };
    Mix_Chunk* ChunkFor(const std::shared_ptr<const AudioClip>& clip);

    bool open_ = false;
    std::vector<bool> used_;
    std::unordered_map<const AudioClip*, Chunk> chunks_;
};

}  // namespace engine
