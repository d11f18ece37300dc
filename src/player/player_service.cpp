#include "player/player_service.h"

namespace game {

PlayerService::PlayerService(platform::Preferences& prefs) : prefs_(prefs) {}

float PlayerService::GetMusicVolume() {
    return prefs_.GetFloat(MusicVolumeKey, 1.0f);
}

void PlayerService::SetMusicVolume(float volume) {
    prefs_.SetFloat(MusicVolumeKey, volume);
    if (OnMusicVolumeChange)
        OnMusicVolumeChange(volume);
}

float PlayerService::GetSoundVolume() {
    return prefs_.GetFloat(SoundVolumeKey, 1.0f);
}

void PlayerService::SetSoundVolume(float volume) {
    prefs_.SetFloat(SoundVolumeKey, volume);
    if (OnSoundVolumeChange)
        OnSoundVolumeChange(volume);
}

bool PlayerService::GetVibrate() {
    return prefs_.GetInt(VibrateKey, 1) != 0;
}

void PlayerService::SetVibrate(bool isVibrate) {
    if (OnVibrateChange)
        OnVibrateChange(isVibrate);
    prefs_.SetInt(VibrateKey, isVibrate ? 1 : 0);
}

int PlayerService::GetGameMode() {
    return prefs_.GetInt(GameModeKey, 0);
}
void PlayerService::SetGameMode(int mode) {
    prefs_.SetInt(GameModeKey, mode);
}
int PlayerService::GetCurrentLevel() {
    return prefs_.GetInt(currentLevelKey, 0);
}
void PlayerService::SetCurrentLevel(int level) {
    prefs_.SetInt(currentLevelKey, level);
}

void PlayerService::SaveDataRankMode(int rankScore, std::array<int, 4> quantity) {
    prefs_.SetInt(rankScoreKey, rankScore);
    prefs_.SetInt(rankRemoveKey, quantity[0]);
    prefs_.SetInt(rankUndoKey, quantity[1]);
    prefs_.SetInt(rankShuffleKey, quantity[2]);
    prefs_.SetInt(rankSlotKey, quantity[3]);
}

int PlayerService::GetScoreRankMode() {
    return prefs_.GetInt(rankScoreKey, 0);
}

std::array<int, 4> PlayerService::GetDataRankMode() {
    return {prefs_.GetInt(rankRemoveKey, 0), prefs_.GetInt(rankUndoKey, 0),
            prefs_.GetInt(rankShuffleKey, 0), prefs_.GetInt(rankSlotKey, 0)};
}

}  // namespace game
