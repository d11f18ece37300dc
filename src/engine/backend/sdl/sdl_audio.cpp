#include "engine/backend/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

constexpr int kFirstChannels = 16;

}  // namespace

SdlAudioOutput::~SdlAudioOutput() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_)
        SDL_WaitThread(thread_, nullptr);
    if (state_ != State::Open)
        return;
    Mix_HaltChannel(-1);
    for (auto& [clip, c] : chunks_)
        Mix_FreeChunk(c.chunk);
    Mix_CloseAudio();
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

void SdlAudioOutput::Run() {
    std::string why;
    bool open = false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
    } else if (Mix_OpenAudio(AudioClip::kSampleRate, AUDIO_S16SYS, AudioClip::kChannels, 1024) !=
               0) {
        why = Mix_GetError();
        // Here rather than on the main thread: SDL waits for its device watcher while quitting.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    } else {
        open = true;
    }
    std::unique_lock lock(mutex_);
    if (open) {
        state_ = State::Open;
        Mix_AllocateChannels(int(std::max(channels_.size(), size_t(kFirstChannels))));
        for (size_t i = 0; i < channels_.size(); ++i)
            Mix_Volume(int(i), int(std::lround(channels_[i].volume * MIX_MAX_VOLUME)));
    } else {
        state_ = State::Failed;
        failure_ = why;
    }
    settled_.notify_all();
    while (true) {
        StartWaiting();
        // A clip still to be made: made here, outside the lock, then started.
        std::shared_ptr<const AudioClip> toMake;
        for (const Channel& c : channels_) {
            if (c.waiting && !CanStart(c.waiting, c.loop)) {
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
        c.silentEnd = loop ? std::numeric_limits<double>::infinity() : Now() + clip->Seconds();
        return;
    }
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk)
        return;
    Mix_Volume(channel, int(std::lround(c.volume * MIX_MAX_VOLUME)));
    Mix_PlayChannel(channel, chunk, loop ? -1 : 0);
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
    channels_.emplace_back().used = true;
    if (state_ == State::Open)
        Mix_AllocateChannels(int(channels_.size()));
    return int(channels_.size() - 1);
}

void SdlAudioOutput::CloseChannel(int channel) {
    std::lock_guard lock(mutex_);
    if (channel < 0 || size_t(channel) >= channels_.size())
        return;
    if (state_ == State::Open)
        Mix_HaltChannel(channel);
    channels_[size_t(channel)] = Channel{};
}

Mix_Chunk* SdlAudioOutput::ChunkFor(const std::shared_ptr<const AudioClip>& clip) {
    if (auto it = chunks_.find(clip.get()); it != chunks_.end())
        return it->second.chunk;
    if (clip->samples.empty())
        return nullptr;
    // The chunk borrows the clip's samples; the shared pointer keeps them alive with it.
    auto* bytes = const_cast<Uint8*>(reinterpret_cast<const Uint8*>(clip->samples.data()));
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(bytes, Uint32(clip->samples.size() * sizeof(int16_t)));
    if (chunk)
        chunks_[clip.get()] = {clip, chunk};
    return chunk;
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
    if (CanStart(clip, loop)) {
        Start(channel, clip, loop);
        return;
    }
    // Whatever played on the channel gives way to the new clip at once.
    if (state_ == State::Open)
        Mix_HaltChannel(channel);
    c.waiting = std::move(clip);
    wake_.notify_all();
}

void SdlAudioOutput::Stop(int channel) {
    std::lock_guard lock(mutex_);
    if (channel < 0 || size_t(channel) >= channels_.size())
        return;
    Channel& c = channels_[size_t(channel)];
    c.waiting = nullptr;
    c.silentPlaying = false;
    if (state_ == State::Open)
        Mix_HaltChannel(channel);
}

void SdlAudioOutput::SetVolume(int channel, float volume) {
    std::lock_guard lock(mutex_);
    if (channel < 0 || size_t(channel) >= channels_.size())
        return;
    channels_[size_t(channel)].volume = std::clamp(volume, 0.0f, 1.0f);
    if (state_ == State::Open)
        Mix_Volume(channel, int(std::lround(channels_[size_t(channel)].volume * MIX_MAX_VOLUME)));
}

bool SdlAudioOutput::IsPlaying(int channel) const {
    std::lock_guard lock(mutex_);
    if (channel < 0 || size_t(channel) >= channels_.size())
        return false;
    const Channel& c = channels_[size_t(channel)];
    if (c.waiting)
        return true;
    if (state_ == State::Open)
        return Mix_Playing(channel) != 0;
    return c.silentPlaying && Now() < c.silentEnd;
}

}  // namespace engine
