/*
 * Runs clip-making jobs once across threads, keeps time for sound nobody hears, and ties each
 * source to one output channel. A job goes from Idle through Running to Done under its mutex, with
 * the work itself done outside the lock. A source gets its output and channel in Awake; before
 * that, and after OnDestroy, its calls pass nothing on to an output.
 */
#include "engine/audio/audio.h"

#include <algorithm>

#include "engine/core/clock.h"
#include "engine/core/runtime.h"

namespace engine {

void ClipJob::Run() {
    std::unique_lock lock(mutex_);
    if (state_ == State::Idle) {
        // RunIfIdle locks the same non-recursive mutex, so it must be free here. Another thread
        // may claim the job in the gap; RunIfIdle then returns at once and the wait below covers
        // it.
        lock.unlock();
        RunIfIdle();
        lock.lock();
    }
    done_.wait(lock, [this] { return state_ == State::Done; });
}

void ClipJob::RunIfIdle() {
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::Idle)
            return;
        // Claimed under the lock, so a second caller sees Running and leaves; make_ then runs
        // unlocked and Done() need not wait for it.
        state_ = State::Running;
    }
    make_();
    std::lock_guard lock(mutex_);
    state_ = State::Done;
    done_.notify_all();
}

bool ClipJob::Done() const {
    std::lock_guard lock(mutex_);
    return state_ == State::Done;
}

int SilentAudioOutput::OpenChannel() {
    for (size_t i = 0; i < channels_.size(); ++i) {
        if (!channels_[i].open) {
            channels_[i] = Channel{true};
            return int(i);
        }
    }
    channels_.push_back(Channel{true});
    return int(channels_.size() - 1);
}

void SilentAudioOutput::CloseChannel(int channel) {
    if (channel >= 0 && size_t(channel) < channels_.size())
        channels_[size_t(channel)] = Channel{};
}

void SilentAudioOutput::Play(int channel, std::shared_ptr<const AudioClip> clip, float, bool loop) {
    if (channel < 0 || size_t(channel) >= channels_.size() || !clip)
        return;
    Channel& c = channels_[size_t(channel)];
    c.playing = true;
    c.loop = loop;
    // A loop never ends, so its samples are not needed here.
    c.remaining = loop ? 0 : clip->Seconds();
}

void SilentAudioOutput::Stop(int channel) {
    if (channel >= 0 && size_t(channel) < channels_.size()) {
        channels_[size_t(channel)].playing = false;
    }
}

void SilentAudioOutput::SetVolume(int, float) {}

bool SilentAudioOutput::IsPlaying(int channel) const {
    return channel >= 0 && size_t(channel) < channels_.size() && channels_[size_t(channel)].playing;
}

void SilentAudioOutput::Advance(double seconds) {
    for (Channel& c : channels_) {
        if (!c.playing || c.loop)
            continue;
        // A clip of 1.0 s advanced by 0.4 s at a time goes to 0.6, 0.2, then below zero, and stops
        // on the third step.
        c.remaining -= seconds;
        if (c.remaining <= 0)
            c.playing = false;
    }
}

void Audio::Update(const FrameClock& clock) {
    silent_.Advance(clock.unscaledDeltaTime);
}

void AudioSource::Awake() {
    output_ = &GetRuntime().GetSystem<Audio>().Output();
    channel_ = output_->OpenChannel();
}

void AudioSource::OnDestroy() {
    if (output_ && channel_ >= 0)
        output_->CloseChannel(channel_);
    channel_ = -1;
}

void AudioSource::SetVolume(float volume) {
    // Kept even without a channel, since Play passes volume_ along.
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (output_ && channel_ >= 0)
        output_->SetVolume(channel_, volume_);
}

void AudioSource::Play() {
    if (output_ && channel_ >= 0 && clip)
        output_->Play(channel_, clip, volume_, loop);
}

void AudioSource::Stop() {
    if (output_ && channel_ >= 0)
        output_->Stop(channel_);
}

bool AudioSource::IsPlaying() const {
    return output_ && channel_ >= 0 && output_->IsPlaying(channel_);
}

}  // namespace engine
