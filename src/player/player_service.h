#pragma once

#include <array>
#include <functional>

#include "platform/preferences.h"

namespace game {

// The player's persisted values. Every getter reads and every setter writes the store at once.
class PlayerService {
public:
    static constexpr const char* MusicVolumeKey = "mvl";
    static constexpr const char* SoundVolumeKey = "svl";
    static constexpr const char* VibrateKey = "vbr";
    static constexpr const char* GameModeKey = "gm";
    static constexpr const char* currentLevelKey = "crl";
    static constexpr const char* rankScoreKey = "rks";
    static constexpr const char* rankRemoveKey = "rrm";
    static constexpr const char* rankUndoKey = "rud";
    static constexpr const char* rankShuffleKey = "rsf";
    static constexpr const char* rankSlotKey = "rsl";

    explicit PlayerService(platform::Preferences& prefs);

    std::function<void(float)> OnMusicVolumeChange;
    std::function<void(float)> OnSoundVolumeChange;
    std::function<void(bool)> OnVibrateChange;

    float GetMusicVolume();
    // Stores, then notifies.
    void SetMusicVolume(float volume);
    float GetSoundVolume();
    void SetSoundVolume(float volume);
    bool GetVibrate();
    // Notifies, then stores.
    void SetVibrate(bool isVibrate);

    int GetGameMode();
    void SetGameMode(int mode);
    int GetCurrentLevel();
    void SetCurrentLevel(int level);

    // Writes the rank score, then the four rank stocks in booster order.
    void SaveDataRankMode(int rankScore, std::array<int, 4> quantity);
    int GetScoreRankMode();
    std::array<int, 4> GetDataRankMode();

private:
    platform::Preferences& prefs_;
};

}  // namespace game
