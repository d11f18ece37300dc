#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device.h"
#include "platform/preferences.h"
#include "player/booster.h"

namespace game {

// Raised when a text list to be saved holds the list separator.
class InvalidInputError : public std::invalid_argument {
public:
    InvalidInputError() : std::invalid_argument("Invalid input. Input contain '~'.") {}
};

// Every value of the player that survives a restart. Nothing is cached: each getter reads the
// preferences store and each setter writes it at once, so two scenes never disagree.
class PlayerService {
public:
    static constexpr std::string_view MusicVolumeKey = "mvl";
    static constexpr std::string_view SoundVolumeKey = "svl";
    static constexpr std::string_view VibrateKey = "vbr";
    static constexpr std::string_view GameModeKey = "gm";
    static constexpr std::string_view levelKey = "lvl";
    static constexpr std::string_view currentLevelKey = "crl";
    static constexpr std::string_view starKey = "str";
    static constexpr std::string_view BestScoreKey = "htr";
    static constexpr std::string_view datetimeKey = "dtm";
    static constexpr std::string_view userDateKey = "udt";
    static constexpr std::string_view maxStageKey = "mst";
    static constexpr std::string_view winStreakKey = "wst";
    static constexpr std::string_view tempWinStreakKey = "cwn";
    static constexpr std::string_view rateUsKey = "rtu";
    // 1 once the first tutorial level's coach marks have been met.
    static constexpr std::string_view coachKey = "coach";
    static constexpr std::string_view rankScoreKey = "rks";
    static constexpr std::string_view giftTurnKey = "dgt";
    // Every booster kind keeps its own keys in the booster table.
    static constexpr std::string_view rankRemoveKey = KindOf(Booster::remove).rankKey;
    static constexpr std::string_view rankUndoKey = KindOf(Booster::undo).rankKey;
    static constexpr std::string_view rankShuffleKey = KindOf(Booster::shuffle).rankKey;
    static constexpr std::string_view rankSlotKey = KindOf(Booster::slot).rankKey;
    static constexpr std::string_view boosterRemoveKey = KindOf(Booster::remove).adventureKey;
    static constexpr std::string_view boosterUndoKey = KindOf(Booster::undo).adventureKey;
    static constexpr std::string_view boosterShuffleKey = KindOf(Booster::shuffle).adventureKey;
    static constexpr std::string_view Break = "~";

    // Date ticks: 100 ns units since midnight of 1 January of year 1.
    static constexpr int64_t TicksPerDay = 864000000000LL;

    using BoosterStock = game::BoosterStock;

    // The store stays owned by the caller and must outlive the service.
    explicit PlayerService(platform::Preferences& store) : store_(store) {}

    std::function<void(float)> OnMusicVolumeChange;
    std::function<void(float)> OnSoundVolumeChange;
    std::function<void(bool)> OnVibrateChange;

    // Keeps every write made while the returned group lives in one commit: the keys one event
    // changes land together or not at all.
    [[nodiscard]] platform::WriteGroup Group() { return platform::WriteGroup(store_); }

    float GetMusicVolume() const;
    // Stores the volume, then tells OnMusicVolumeChange.
    void SetMusicVolume(float volume);
    float GetSoundVolume() const;
    // Stores the volume, then tells OnSoundVolumeChange.
    void SetSoundVolume(float volume);
    bool GetVibrate() const;
    // Tells OnVibrateChange first, then stores the flag as 1 or 0.
    void SetVibrate(bool isVibrate);

    int GetGameMode() const;
    void SetGameMode(int mode);
    int GetHighestLevel() const;
    void SetHighestLevel(int level);
    int GetCurrentLevel() const;
    void SetCurrentLevel(int level);

    std::vector<uint8_t> GetListStars() const;
    void SetListStars(const std::vector<uint8_t>& stars);
    // Records the stars of one level: a new level grows the list, a known one only improves.
    void SetStars(int level, uint8_t stars);

    // The best score of a level, 0 when none is stored.
    int64_t GetBestScoreByLevel(int level) const;
    // Records a score under its level, the list padded with 0 (no score) up to it; a level that
    // has one keeps the higher.
    void SetBestScoreByLevel(int level, int score);
    // The stored best-score list, or `defaultValue` when none was ever stored.
    std::optional<std::vector<int>> GetBestScore(
        std::optional<std::vector<int>> defaultValue) const;
    void SaveBestScore(const std::vector<int>& bestScore);

    int GetMaxStage() const;
    void SetMaxStage(int maxStage);
    // The running win streak.
    int GetWinningStreak() const;
    void SetWinningStreak(int streak);
    // The longest win streak that has ended.
    int GetMaxWinningStreak() const;
    void SetMaxWinningStreak(int streak);
    void SetRate();
    bool IsRate() const;
    // Whether the player has been taught the rule by the coach marks.
    bool IsCoached() const;
    void SetCoached();

    // Date ticks of the last day change; 0 when none was stored.
    int64_t GetDate() const;
    void SetDate(int64_t date);
    int64_t GetUserDay() const;
    void SetUserDay(int64_t userDate);
    // How many daily gifts have been claimed: the kinds a gift gives take turns by it.
    int GetGiftTurn() const;
    void SetGiftTurn(int turn);

    // Why this run started without the player's progress, or cannot keep it, until the player
    // has been told (StoreNoticeSeen); nothing when the store opened as it should.
    std::optional<platform::StoreStatus> StoreNotice() const;
    void StoreNoticeSeen();

    // A fresh start: every stored value goes, in one commit, as if the game had never run.
    void ResetProgress();

    // Stores the score with every kind's ranked-run state.
    void SaveDataRankMode(int rankScore, const BoosterStock& quantity);
    int GetScoreRankMode() const;
    BoosterStock GetDataRankMode() const;
    // Stores the count of every kind the adventure keeps; the others (the extra slot) are not
    // stored and read back as 0.
    void SaveQuantityBoosterAdventure(const BoosterStock& quantity);
    BoosterStock GetDataAdventureMode() const;

    // Stores the elements' texts joined by the separator (int, int64_t or std::string elements).
    // A text element holding the separator raises InvalidInputError and nothing is written.
    template <typename T>
    void SaveList(std::string_view key, const std::vector<T>& value);
    // The list stored by SaveList, or `defaultValue` when the key is absent.
    template <typename T>
    std::optional<std::vector<T>> GetList(std::string_view key,
                                          std::optional<std::vector<T>> defaultValue) const;

    // Packs star values two to a character, the even index in the high four bits.
    static std::string ConvertBytesToString(const std::vector<uint8_t>& stars);
    static std::vector<uint8_t> ConvertStringToByte(std::string_view data);

    // The date ticks of a local calendar date at midnight, and back.
    static int64_t DateToTicks(const platform::LocalDate& date);
    static platform::LocalDate TicksToDate(int64_t ticks);

private:
    int64_t GetLong(std::string_view key) const;
    void SetLong(std::string_view key, int64_t value);

    platform::Preferences& store_;
    bool storeNoticeSeen_ = false;
};

}  // namespace game
