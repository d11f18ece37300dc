#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"

namespace game {

// An audio output that keeps the name of every clip started on it, in order.
class RecordingAudio : public engine::AudioOutput {
public:
    std::vector<std::string> played;

    int OpenChannel() override {
        playing_.push_back(false);
        return int(playing_.size()) - 1;
    }
    void CloseChannel(int channel) override { Stop(channel); }
    void Play(int channel, std::shared_ptr<const engine::AudioClip> clip, float, bool) override {
        played.push_back(clip ? clip->name : "");
        playing_[size_t(channel)] = true;
    }
    void Stop(int channel) override { playing_[size_t(channel)] = false; }
    void SetVolume(int, float) override {}
    bool IsPlaying(int channel) const override { return playing_[size_t(channel)]; }

private:
    std::vector<bool> playing_;
};

}  // namespace game
