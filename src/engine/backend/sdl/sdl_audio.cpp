#include "engine/backend/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace engine {

SdlAudioOutput::~SdlAudioOutput() {
    if (!open_)
        return;
    Mix_HaltChannel(-1);
    for (auto& [clip, c] : chunks_)
        Mix_FreeChunk(c.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioOutput::Open(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error)
            *error = SDL_GetError();
        return false;
    }
    if (Mix_OpenAudio(AudioClip::kSampleRate, AUDIO_S16SYS, AudioClip::kChannels, 1024) != 0) {
        if (error)
            *error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(16);
    used_.assign(16, false);
    open_ = true;
    return true;
}

int SdlAudioOutput::OpenChannel() {
    for (size_t i = 0; i < used_.size(); ++i) {
        if (!used_[i]) {
            used_[i] = true;
            return int(i);
        }
    }
    used_.push_back(true);
    Mix_AllocateChannels(int(used_.size()));
    return int(used_.size() - 1);
}

void SdlAudioOutput::CloseChannel(int channel) {
    if (channel < 0 || size_t(channel) >= used_.size())
        return;
    Mix_HaltChannel(channel);
    used_[size_t(channel)] = false;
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
    if (channel < 0 || !clip)
        return;
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk)
        return;
    SetVolume(channel, volume);
    Mix_PlayChannel(channel, chunk, loop ? -1 : 0);
}

void SdlAudioOutput::Stop(int channel) {
    if (channel >= 0)
        Mix_HaltChannel(channel);
}

void SdlAudioOutput::SetVolume(int channel, float volume) {
    if (channel < 0)
        return;
    Mix_Volume(channel, int(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

bool SdlAudioOutput::IsPlaying(int channel) const {
    return channel >= 0 && Mix_Playing(channel) != 0;
}

}  // namespace engine
