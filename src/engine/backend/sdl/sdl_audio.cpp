/*
 * Mixes clips in SDL's audio callback, and times them by the clock when no device opens. Channels
 * hold what callers asked for and are guarded by mutex_; voices hold what is being mixed and are
 * changed under the device lock, taken after mutex_. Play starts a clip at once when it can, else
 * parks it in `waiting`, where Run, or Open without threads, picks it up once the device has
 * opened or failed. Until Open is called the state stays Opening, so plays only wait.
 */
#include "engine/backend/sdl/sdl_audio.h"

#include <SDL.h>
#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace engine {
namespace {

constexpr int kFirstChannels = 16;
// At 44.1 kHz, 1024 frames are about 23 ms of sound per callback.
constexpr int kDeviceFrames = 1024;

// Maps 0..1 onto SDL's integer scale: 0.5 becomes 64, and anything above 1 becomes 128.
int MixerVolume(float volume) {
    return int(std::lround(std::clamp(volume, 0.0f, 1.0f) * SdlAudioOutput::kMaxVolume));
}

#ifdef __EMSCRIPTEN__
// A browser's sound has no ALSA, nor a dynamic loader.
void SilenceAlsa() {}
#else
// ALSA prints every failed lookup of a device to stderr, a screenful on a machine without a sound
// card; SDL loads it at run time, so its error handler is set through the same library. Why the
// device did not open still reaches the player through SDL's error, in one line.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsa() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Kept loaded: SDL opens the same library, which keeps the handler.
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        // Without the library or the symbol the handler stays as it was, and opening the device
        // goes on.
        if (!alsa)
            return;
        using SetHandler = int (*)(decltype(&IgnoreAlsaError));
        auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
        if (set)
            set(&IgnoreAlsaError);
    });
}
#endif

}  // namespace

SdlAudioOutput::~SdlAudioOutput() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so Run cannot miss it between testing its wait condition and going
        // to sleep.
        stopping_ = true;
    }
    wake_.notify_all();
    // Joined before state_ and device_ are read: the thread may still be opening the device, and
    // it uses this object until it returns.
    if (thread_)
        SDL_WaitThread(thread_, nullptr);
    // After a failure nothing is left to close, as OpenDevice has already shut the subsystem down
    // or never got it started.
    if (state_ != State::Open)
        return;
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

double SdlAudioOutput::Now() {
    return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
}

void SdlAudioOutput::Open() {
    std::lock_guard lock(mutex_);
    if (started_)
        return;
    started_ = true;
    if (channels_.size() < size_t(kFirstChannels))
        channels_.resize(size_t(kFirstChannels));
    if (!threads_) {
        std::string why;
        const uint32_t device = OpenDevice(&why);
        Settle(device, why);
        // Plays asked for before: their clips are made now, then they start.
        for (Channel& c : channels_) {
            if (c.waiting && !CanStart(c.waiting, c.loop))
                c.waiting->Make();
        }
        StartWaiting();
        return;
    }
    // Run opens the device without mutex_ but needs it to settle the state, so it cannot do that
    // before this function has stored thread_ and returned.
    thread_ = SDL_CreateThread(
        [](void* self) {
            static_cast<SdlAudioOutput*>(self)->Run();
            return 0;
        },
        "tiletray-audio", this);
    if (!thread_) {
        state_ = State::Failed;
        failure_ = SDL_GetError();
    }
}

uint32_t SdlAudioOutput::OpenDevice(std::string* why) {
    SilenceAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *why = SDL_GetError();
        return 0;
    }
    SDL_AudioSpec want{};
    want.freq = AudioClip::kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = AudioClip::kChannels;
    want.samples = kDeviceFrames;
    want.callback = Callback;
    want.userdata = this;
    // Whatever the device wants, SDL converts to: the clips are in this format.
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        *why = SDL_GetError();
        // Here, on the thread that opened it when there is one: SDL waits for its device watcher
        // while quitting.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    return device;
}

void SdlAudioOutput::Settle(uint32_t device, const std::string& why) {
    if (device != 0) {
        state_ = State::Open;
        device_ = device;
        // SDL opens a device paused, so the callback does not walk voices_ until the unpause
        // below; resizing and filling them needs no device lock here.
        voices_.resize(channels_.size());
        for (size_t i = 0; i < channels_.size(); ++i)
            voices_[i].volume = MixerVolume(channels_[i].volume);
        SDL_PauseAudioDevice(device_, paused_ ? 1 : 0);
    } else {
        state_ = State::Failed;
        failure_ = why;
    }
}

void SdlAudioOutput::Run() {
    std::string why;
    // Opened before taking the lock, so callers can open channels and ask for plays meanwhile.
    const uint32_t device = OpenDevice(&why);
    std::unique_lock lock(mutex_);
    Settle(device, why);
    settled_.notify_all();
    while (true) {
        StartWaiting();
        // A clip still to be made: made here, outside the lock, then started.
        std::shared_ptr<const AudioClip> toMake;
        for (const Channel& c : channels_) {
            if (c.waiting && !CanStart(c.waiting, c.loop)) {
                // The copy keeps the clip alive while the lock is released. The channel may be
                // stopped or given another clip in that time, so the loop scans afresh instead of
                // starting this one directly.
                toMake = c.waiting;
                break;
            }
        }
        if (toMake) {
            lock.unlock();
            toMake->Make();
            lock.lock();
            continue;
        }
        // By now each waiting clip has been started, so the thread sleeps until Play parks another
        // or the destructor asks it to stop.
        wake_.wait(lock, [this] {
            return stopping_ || std::any_of(channels_.begin(), channels_.end(),
                                            [](const Channel& c) { return c.waiting != nullptr; });
        });
        if (stopping_)
            return;
    }
}

bool SdlAudioOutput::CanStart(const std::shared_ptr<const AudioClip>& clip, bool loop) const {
    // Without a device only a clip that ends needs its samples, for its length.
    return (state_ == State::Open && clip->Ready()) ||
           (state_ == State::Failed && (loop || clip->Ready()));
}

void SdlAudioOutput::StartWaiting() {
    if (state_ == State::Opening)
        return;
    for (size_t i = 0; i < channels_.size(); ++i) {
        Channel& c = channels_[i];
        if (c.waiting && CanStart(c.waiting, c.loop)) {
            // Moved to a local because Start clears c.waiting before it uses the clip; a reference
            // to that field would turn null.
            const std::shared_ptr<const AudioClip> clip = std::move(c.waiting);
            Start(int(i), clip, c.loop);
        }
    }
}

void SdlAudioOutput::Start(int channel, const std::shared_ptr<const AudioClip>& clip, bool loop) {
    Channel& c = channels_[size_t(channel)];
    c.waiting = nullptr;
    if (state_ == State::Failed) {
        c.silentPlaying = true;
        // An end time instead of a countdown: a 2 s clip started at 10.0 plays until 12.0. A loop
        // skips Seconds(), which would make its samples.
        c.silentEnd = loop ? std::numeric_limits<double>::infinity() : Now() + clip->Seconds();
        return;
    }
    const int volume = MixerVolume(c.volume);
    WithVoice(channel, [&](Voice& v) {
        // Keeps the rule MixInto relies on: a playing voice has a clip, and that clip has samples.
        v.clip = clip->samples.empty() ? nullptr : clip;
        v.frame = 0;
        v.volume = volume;
        v.loop = loop;
        v.playing = v.clip != nullptr;
    });
}

// SDL holds the device lock while the callback runs, so `change` never meets a mix in progress,
// and should be short because mixing waits for it. The resize is inside the lock too, as it may
// move the voices being walked. With device_ at 0 no callback is running.
template <typename F>
void SdlAudioOutput::WithVoice(int channel, F change) {
    if (device_)
        SDL_LockAudioDevice(device_);
    if (voices_.size() <= size_t(channel))
        voices_.resize(size_t(channel) + 1);
    change(voices_[size_t(channel)]);
    if (device_)
        SDL_UnlockAudioDevice(device_);
}

void SdlAudioOutput::Callback(void* self, uint8_t* stream, int bytes) {
    // Mixing adds to what the buffer holds, so it must start as silence.
    std::fill(stream, stream + bytes, uint8_t(0));
    static_cast<SdlAudioOutput*>(self)->MixInto(
        reinterpret_cast<int16_t*>(stream), bytes / int(sizeof(int16_t) * AudioClip::kChannels));
}

void SdlAudioOutput::MixInto(int16_t* out, int frames) {
    for (Voice& v : voices_) {
        if (!v.playing)
            continue;
        v.playing = MixClip(out, frames, v.clip->samples, v.volume, v.loop, &v.frame);
        if (!v.playing)
            v.clip = nullptr;
    }
}

// Needs `*frame` below the clip's length, and leaves it so. With a 300-frame loop at frame 200 and
// 250 frames wanted, it mixes 100, wraps to 0, mixes 150 and leaves `*frame` at 150. Without the
// loop it mixes 100, returns false and leaves the rest of `out` untouched.
bool SdlAudioOutput::MixClip(int16_t* out, int frames, const std::vector<int16_t>& samples,
                             int volume, bool loop, size_t* frame) {
    constexpr size_t kFrameBytes = sizeof(int16_t) * AudioClip::kChannels;
    const size_t length = samples.size() / AudioClip::kChannels;
    // An empty loop would make no progress below and never finish.
    if (length == 0)
        return false;
    size_t done = 0;
    while (done < size_t(frames)) {
        const size_t n = std::min(size_t(frames) - done, length - *frame);
        // SDL's own mix: the volume scales the clip, the sum saturates.
        SDL_MixAudioFormat(
            reinterpret_cast<Uint8*>(out + done * AudioClip::kChannels),
            reinterpret_cast<const Uint8*>(samples.data() + *frame * AudioClip::kChannels),
            AUDIO_S16SYS, Uint32(n * kFrameBytes), volume);
        done += n;
        *frame += n;
        if (*frame < length)
            continue;
        *frame = 0;
        if (!loop)
            return false;
    }
    return true;
}

void SdlAudioOutput::SetPaused(bool paused) {
    std::lock_guard lock(mutex_);
    paused_ = paused;
    if (state_ == State::Open)
        SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

bool SdlAudioOutput::Paused() const {
    std::lock_guard lock(mutex_);
    return state_ == State::Open ? SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_PAUSED : paused_;
}

std::optional<std::string> SdlAudioOutput::TakeFailure() {
    std::lock_guard lock(mutex_);
    if (state_ != State::Failed || failureTaken_)
        return std::nullopt;
    failureTaken_ = true;
    return failure_;
}

bool SdlAudioOutput::WaitOpen() {
    std::unique_lock lock(mutex_);
    // Before Open nothing would settle the state, and the wait would not end.
    if (!started_)
        return false;
    settled_.wait(lock, [this] { return state_ != State::Opening; });
    return state_ == State::Open;
}

int SdlAudioOutput::OpenChannel() {
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < channels_.size(); ++i) {
        if (!channels_[i].used) {
            channels_[i] = Channel{};
            channels_[i].used = true;
            return int(i);
        }
    }
    // The voice is not added here: WithVoice grows voices_ on first use, and IsPlaying checks the
    // size.
    channels_.emplace_back().used = true;
    return int(channels_.size() - 1);
}

void SdlAudioOutput::CloseChannel(int channel) {
    std::lock_guard lock(mutex_);
    if (channel < 0 || size_t(channel) >= channels_.size())
        return;
    WithVoice(channel, [](Voice& v) { v = Voice{}; });
    channels_[size_t(channel)] = Channel{};
}

void SdlAudioOutput::Play(int channel, std::shared_ptr<const AudioClip> clip, float volume,
                          bool loop) {
    std::lock_guard lock(mutex_);
    if (channel < 0 || size_t(channel) >= channels_.size() || !clip)
        return;
    Channel& c = channels_[size_t(channel)];
    c.volume = std::clamp(volume, 0.0f, 1.0f);
    c.loop = loop;
    c.silentPlaying = false;
    // No thread will make the clip later, so it is made here. While the state is still Opening it
    // waits for Open instead.
    if (!threads_ && state_ != State::Opening && !CanStart(clip, loop))
        clip->Make();
    if (CanStart(clip, loop)) {
        Start(channel, clip, loop);
        return;
    }
    // Whatever played on the channel gives way to the new clip at once.
    WithVoice(channel, [](Voice& v) {
        v.playing = false;
        v.clip = nullptr;
    });
    // Replaces a play still waiting on this channel, so only the latest one starts.
    c.waiting = std::move(clip);
    wake_.notify_all();
}

void SdlAudioOutput::Stop(int channel) {
    std::lock_guard lock(mutex_);
    if (channel < 0 || size_t(channel) >= channels_.size())
        return;
    Channel& c = channels_[size_t(channel)];
    // Also cancels a play that has not started, which would otherwise begin once its clip or the
    // device is ready.
    c.waiting = nullptr;
    c.silentPlaying = false;
    WithVoice(channel, [](Voice& v) {
        v.playing = false;
        v.clip = nullptr;
    });
}

void SdlAudioOutput::SetVolume(int channel, float volume) {
    std::lock_guard lock(mutex_);
    if (channel < 0 || size_t(channel) >= channels_.size())
        return;
    // Stored on the channel as well, because Start and Settle take the volume from there for a
    // clip that begins later.
    channels_[size_t(channel)].volume = std::clamp(volume, 0.0f, 1.0f);
    const int mixed = MixerVolume(volume);
    WithVoice(channel, [mixed](Voice& v) { v.volume = mixed; });
}

bool SdlAudioOutput::IsPlaying(int channel) const {
    std::lock_guard lock(mutex_);
    if (channel < 0 || size_t(channel) >= channels_.size())
        return false;
    const Channel& c = channels_[size_t(channel)];
    if (c.waiting)
        return true;
    if (state_ == State::Open) {
        // The callback clears `playing` when a clip ends, so reading it takes the device lock.
        SDL_LockAudioDevice(device_);
        const bool playing = size_t(channel) < voices_.size() && voices_[size_t(channel)].playing;
        SDL_UnlockAudioDevice(device_);
        return playing;
    }
    return c.silentPlaying && Now() < c.silentEnd;
}

}  // namespace engine
