#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/system.h"

namespace engine {

// Makes the samples of a clip handed out before they exist; runs once, on the first thread that
// needs them (or on a worker that goes ahead of that), and every other caller waits for it.
class ClipJob {
public:
    explicit ClipJob(std::function<void()> make) : make_(std::move(make)) {}
    // Runs the job unless it has run; waits for it when another thread is running it.
    void Run();
    // Runs the job only if nobody has started it; returns at once otherwise.
    void RunIfIdle();
    bool Done() const;

private:
    enum class State { Idle, Running, Done };
    mutable std::mutex mutex_;
    std::condition_variable done_;
    State state_ = State::Idle;
    std::function<void()> make_;
};

// A sound in memory: interleaved 16-bit stereo at 44.1 kHz. A clip with a job gets its samples
// from it: read `samples` only after Make() (Seconds() makes it too).
struct AudioClip {
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;

    std::string name;
    std::vector<int16_t> samples;
    // Fills `samples` of this clip; null for a clip made whole.
    std::shared_ptr<ClipJob> job;

    bool Ready() const { return !job || job->Done(); }
    // Makes sure the samples are there, making them now or waiting for whoever makes them.
    void Make() const {
        if (job)
            job->Run();
    }
    double Seconds() const {
        Make();
        return double(samples.size()) / (kSampleRate * kChannels);
    }
};

// Where sound goes: the SDL mixer, or nothing. One channel per audio source.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual int OpenChannel() = 0;
    virtual void CloseChannel(int channel) = 0;
    // Starts the clip from its beginning on the channel, replacing what played there.
    virtual void Play(int channel, std::shared_ptr<const AudioClip> clip, float volume,
                      bool loop) = 0;
    virtual void Stop(int channel) = 0;
    virtual void SetVolume(int channel, float volume) = 0;
    virtual bool IsPlaying(int channel) const = 0;
};

// Silence that still keeps time, so is-playing ends when a clip would have ended.
class SilentAudioOutput : public AudioOutput {
public:
    int OpenChannel() override;
    void CloseChannel(int channel) override;
    void Play(int channel, std::shared_ptr<const AudioClip> clip, float volume, bool loop) override;
    void Stop(int channel) override;
    void SetVolume(int channel, float volume) override;
    bool IsPlaying(int channel) const override;
    // Moves the silent clock on; the Audio system calls this every frame.
    void Advance(double seconds);

private:
    struct Channel {
        bool open = false;
        bool playing = false;
        bool loop = false;
        double remaining = 0;
    };
    std::vector<Channel> channels_;
};

// The runtime's audio: which output is used. Silent until the backend installs a device.
class Audio : public System {
public:
    explicit Audio(Runtime&) {}
    // The output stays owned by the caller and must outlive every audio source.
    void SetOutput(AudioOutput* output) { output_ = output ? output : &silent_; }
    AudioOutput& Output() { return *output_; }
    void Update(const FrameClock& clock) override;

private:
    SilentAudioOutput silent_;
    AudioOutput* output_ = &silent_;
};

// An audio channel on an object: a clip, a volume (0..1) and a loop flag.
class AudioSource : public Component {
public:
    std::shared_ptr<const AudioClip> clip;
    bool loop = false;

    float Volume() const { return volume_; }
    void SetVolume(float volume);
    // Plays the clip from its beginning.
    void Play();
    void Stop();
    bool IsPlaying() const;

    void Awake() override;
    void OnDestroy() override;

private:
    AudioOutput* output_ = nullptr;
    int channel_ = -1;
    float volume_ = 1.0f;
};

}  // namespace engine
