#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/threads.h"

struct SDL_Thread;

namespace engine {

// Audio on SDL's audio device, mixed here: one channel per audio source, each a clip, a volume
// and a loop flag, summed as 16-bit stereo with saturation. The device opens on a thread of its
// own, so start-up does not wait for it; a play asked for before then, or of a clip still to be
// made, counts as playing at once and starts on that thread as soon as both are there. Without
// threads the device opens within Open and a clip still to be made is made within Play. Without a
// device the output stays silent but keeps time, as the silent output does.
class SdlAudioOutput : public AudioOutput {
public:
    explicit SdlAudioOutput(bool threads = kThreads) : threads_(threads) {}
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    // Starts opening the device (opens it, without threads).
    void Open();
    // Why the device did not open, once, after it failed; nothing while it opens or once it works.
    std::optional<std::string> TakeFailure();
    // Waits until the device has opened or failed; true when it works.
    bool WaitOpen();

    // Holds the device where it is, every sound with it, or lets it play on; a device that
    // opens while held stays held.
    void SetPaused(bool paused);
    bool Paused() const;

    int OpenChannel() override;
    void CloseChannel(int channel) override;
    void Play(int channel, std::shared_ptr<const AudioClip> clip, float volume, bool loop) override;
    void Stop(int channel) override;
    void SetVolume(int channel, float volume) override;
    bool IsPlaying(int channel) const override;

    static constexpr int kMaxVolume = 128;
    // Adds `frames` stereo frames of a clip from `*frame` on into `out` at a volume (0 to
    // kMaxVolume), as SDL mixes: scaled, and the sum held within 16 bits. A loop starts again at
    // its end; false once a clip that does not loop has ended.
    static bool MixClip(int16_t* out, int frames, const std::vector<int16_t>& samples, int volume,
                        bool loop, size_t* frame);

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
    // What the device's thread reads while it mixes; changed with the device locked.
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        size_t frame = 0;
        int volume = kMaxVolume;
        bool loop = false;
        bool playing = false;
    };

    void Run();
    // Opens the device: its id, or 0 with the reason.
    uint32_t OpenDevice(std::string* why);
    // With the lock held: the device is open, or failed for that reason.
    void Settle(uint32_t device, const std::string& why);
    // The device's thread: the playing channels into `out`, `frames` long.
    void MixInto(int16_t* out, int frames);
    // With the lock held: starts the channel's clip on the mixer, or times it without a device.
    void Start(int channel, const std::shared_ptr<const AudioClip>& clip, bool loop);
    bool CanStart(const std::shared_ptr<const AudioClip>& clip, bool loop) const;
    void StartWaiting();
    // With the lock held: the voice of a channel, changed with the device locked.
    template <typename F>
    void WithVoice(int channel, F change);
    static void Callback(void* self, uint8_t* stream, int bytes);
    static double Now();

    const bool threads_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable settled_;
    State state_ = State::Opening;
    bool stopping_ = false;
    bool paused_ = false;
    bool started_ = false;
    std::string failure_;
    bool failureTaken_ = false;
    std::vector<Channel> channels_;
    // One per channel, read by the device's thread.
    std::vector<Voice> voices_;
    uint32_t device_ = 0;
    // An SDL thread, so the errors SDL keeps per thread are freed with it.
    SDL_Thread* thread_ = nullptr;
};

}  // namespace engine
