#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio.h"

struct Mix_Chunk;
struct SDL_Thread;

namespace engine {

// Audio through SDL2_mixer: one mixer channel per audio source. The device opens on a thread of
// its own, so start-up does not wait for it; a play asked for before then, or of a clip still to
// be made, counts as playing at once and starts on that thread as soon as both are there. Without
// a device the output stays silent but keeps time, as the silent output does.
class SdlAudioOutput : public AudioOutput {
public:
    SdlAudioOutput() = default;
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    // Starts opening the device.
    void Open();
    // Why the device did not open, once, after it failed; nothing while it opens or once it works.
    std::optional<std::string> TakeFailure();
    // Waits until the device has opened or failed; true when it works.
    bool WaitOpen();

    int OpenChannel() override;
    void CloseChannel(int channel) override;
    void Play(int channel, std::shared_ptr<const AudioClip> clip, float volume, bool loop) override;
    void Stop(int channel) override;
    void SetVolume(int channel, float volume) override;
    bool IsPlaying(int channel) const override;

private:
    enum class State { Opening, Open, Failed };
    struct Channel {
        bool used = false;
        float volume = 1.0f;
        // A play waiting for the device or for its clip to be made.
        std::shared_ptr<const AudioClip> waiting;
        bool loop = false;
        // Without a device: whether it plays, and until when.
        bool silentPlaying = false;
        double silentEnd = 0;
    };
    struct Chunk {
        std::shared_ptr<const AudioClip> clip;
        Mix_Chunk* chunk = nullptr;
    };

    void Run();
    // With the lock held: starts the channel's clip on the mixer, or times it without a device.
    void Start(int channel, const std::shared_ptr<const AudioClip>& clip, bool loop);
    bool CanStart(const std::shared_ptr<const AudioClip>& clip, bool loop) const;
    void StartWaiting();
    Mix_Chunk* ChunkFor(const std::shared_ptr<const AudioClip>& clip);
    static double Now();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable settled_;
    State state_ = State::Opening;
    bool stopping_ = false;
    bool started_ = false;
    std::string failure_;
    bool failureTaken_ = false;
    std::vector<Channel> channels_;
    std::unordered_map<const AudioClip*, Chunk> chunks_;
    // An SDL thread, so the errors SDL keeps per thread are freed with it.
    SDL_Thread* thread_ = nullptr;
};

}  // namespace engine
