/*
 * Reads and writes the player's settings, progress, scores and booster stocks through one
 * preferences store. Getters go to the store every time and supply a default for a key that is
 * missing, so no value here can go stale. Lists are joined into one text with a separator, stars
 * are packed two to a byte, and 64-bit numbers are kept as decimal text. Dates are turned into
 * ticks counted from 1 January of year 1, and back, by whole-day calendar arithmetic.
 */
#include "player/player_service.h"

#include <charconv>

#include "engine/core/logger.h"

namespace game {
namespace {

// A piece that does not parse reads as 0: the store only ever holds what the setters wrote, and a
// hand-edited file must not stop the game.
template <typename T>
T ParseNumber(std::string_view text) {
    T value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Both tests are needed: "12x" parses as 12 without an error but stops before the end, so it
    // reads as 0.
    return ec == std::errc() && ptr == end ? value : T(0);
}

template <typename T>
std::string ToText(const T& value) {
    if constexpr (std::is_same_v<T, std::string>) {
        return value;
    } else {
        return std::to_string(value);
    }
}

template <typename T>
T FromText(std::string_view piece) {
    if constexpr (std::is_same_v<T, std::string>) {
        return std::string(piece);
    } else {
        return ParseNumber<T>(piece);
    }
}

// Days from 1 January 1970 to a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted by 399 to round down: year -1
    // falls in era -1, not 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // Day of the year from 1 March, which is 0; 1 April gives (153 * 1 + 2) / 5 = 31. For m > 2
    // the -3 is converted to unsigned and the sum wraps back to the right month.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days. For 1 January 1970 the era is 4 and doe is 135080:
    // 584388 + 135080 - 719468 = 0.
    return era * 146097 + int64_t(doe) - 719468;
}

// This is 306 less than the 719468 above, the days from 1 March of year 0 to 1 January of year 1.
constexpr int64_t kDaysFromYearOneTo1970 = 719162;

}  // namespace

float PlayerService::GetMusicVolume() const {
    return store_.GetFloat(MusicVolumeKey, 1.0f);
}

// The value is stored before the callback runs, so a callback that reads the volume back gets the
// new one.
void PlayerService::SetMusicVolume(float volume) {
    store_.SetFloat(MusicVolumeKey, volume);
    if (OnMusicVolumeChange)
        OnMusicVolumeChange(volume);
}

float PlayerService::GetSoundVolume() const {
    return store_.GetFloat(SoundVolumeKey, 1.0f);
}

void PlayerService::SetSoundVolume(float volume) {
    store_.SetFloat(SoundVolumeKey, volume);
    if (OnSoundVolumeChange)
        OnSoundVolumeChange(volume);
}

bool PlayerService::GetVibrate() const {
    return store_.GetInt(VibrateKey, 1) != 0;
}

// Here the callback runs before the store is written: during it GetVibrate still gives the old
// setting, so a listener must use its argument.
void PlayerService::SetVibrate(bool isVibrate) {
    if (OnVibrateChange)
        OnVibrateChange(isVibrate);
    store_.SetInt(VibrateKey, isVibrate ? 1 : 0);
}

int PlayerService::GetGameMode() const {
    return store_.GetInt(GameModeKey, 0);
}
void PlayerService::SetGameMode(int mode) {
    store_.SetInt(GameModeKey, mode);
}
int PlayerService::GetHighestLevel() const {
    return store_.GetInt(levelKey, 0);
}
void PlayerService::SetHighestLevel(int level) {
    store_.SetInt(levelKey, level);
}
int PlayerService::GetCurrentLevel() const {
    return store_.GetInt(currentLevelKey, 0);
}
void PlayerService::SetCurrentLevel(int level) {
    store_.SetInt(currentLevelKey, level);
}

std::vector<uint8_t> PlayerService::GetListStars() const {
    return ConvertStringToByte(store_.GetString(starKey, ""));
}

void PlayerService::SetListStars(const std::vector<uint8_t>& stars) {
    store_.SetString(starKey, ConvertBytesToString(stars));
}

// Keeps the best result per level, so a replay with fewer stars changes nothing. With {3} stored,
// 2 stars at level 3 make {3, 0, 0, 2}, packed as the bytes 0x30 0x02.
void PlayerService::SetStars(int level, uint8_t stars) {
    if (level < 0)
        return;
    std::vector<uint8_t> list = GetListStars();
    const size_t index = size_t(level);
    if (index >= list.size()) {
        // A trailing 0 at an even length reads back as the odd-length filler, so the list can
        // come back one short of the level; the gap reads as levels won with no star.
        list.resize(index, 0);
        list.push_back(stars);
    } else if (stars > list[index]) {
        list[index] = stars;
    }
    SetListStars(list);
}

// A list that was never stored, a negative level and a level past the end of the list all read as
// 0.
int64_t PlayerService::GetBestScoreByLevel(int level) const {
    const std::optional<std::vector<int>> list = GetBestScore(std::nullopt);
    if (!list || level < 0 || size_t(level) >= list->size())
        return 0;
    return (*list)[size_t(level)];
}

void PlayerService::SetBestScoreByLevel(int level, int score) {
    if (level < 0)
        return;
    std::vector<int> list = GetBestScore(std::nullopt).value_or(std::vector<int>{});
    const size_t index = size_t(level);
    if (index >= list.size()) {
        // The score lands under its own level, as the stars do; the gap reads as no score.
        list.resize(index, 0);
        list.push_back(score);
    } else if (score > list[index]) {
        // Only a higher score replaces the stored one.
        list[index] = score;
    }
    SaveBestScore(list);
}

std::optional<std::vector<int>> PlayerService::GetBestScore(
    std::optional<std::vector<int>> defaultValue) const {
    return GetList<int>(BestScoreKey, std::move(defaultValue));
}

void PlayerService::SaveBestScore(const std::vector<int>& bestScore) {
    SaveList(BestScoreKey, bestScore);
}

int PlayerService::GetMaxStage() const {
    return store_.GetInt(maxStageKey, 0);
}
void PlayerService::SetMaxStage(int maxStage) {
    store_.SetInt(maxStageKey, maxStage);
}
int PlayerService::GetWinningStreak() const {
    return store_.GetInt(tempWinStreakKey, 0);
}
void PlayerService::SetWinningStreak(int streak) {
    store_.SetInt(tempWinStreakKey, streak);
}
int PlayerService::GetMaxWinningStreak() const {
    return store_.GetInt(winStreakKey, 0);
}
void PlayerService::SetMaxWinningStreak(int streak) {
    store_.SetInt(winStreakKey, streak);
}
void PlayerService::SetRate() {
    store_.SetInt(rateUsKey, 1);
}
bool PlayerService::IsRate() const {
    return store_.GetInt(rateUsKey, 0) == 1;
}
bool PlayerService::IsCoached() const {
    return store_.GetInt(coachKey, 0) == 1;
}
void PlayerService::SetCoached() {
    store_.SetInt(coachKey, 1);
}

// A missing key reads as "0" and gives no warning. Text that is not wholly a 64-bit number is
// logged and read as 0, and the stored text is left as it is.
int64_t PlayerService::GetLong(std::string_view key) const {
    const std::string text = store_.GetString(key, "0");
    int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec == std::errc() && ptr == end)
        return value;
    engine::Logger::Warning("player store: \"", key, "\" holds \"", text,
                            "\", not a 64-bit number; read as 0");
    return 0;
}

void PlayerService::SetLong(std::string_view key, int64_t value) {
    store_.SetString(key, std::to_string(value));
}

int64_t PlayerService::GetDate() const {
    return GetLong(datetimeKey);
}
void PlayerService::SetDate(int64_t date) {
    SetLong(datetimeKey, date);
}
int64_t PlayerService::GetUserDay() const {
    return GetLong(userDateKey);
}
void PlayerService::SetUserDay(int64_t userDate) {
    SetLong(userDateKey, userDate);
}
int PlayerService::GetGiftTurn() const {
    return store_.GetInt(giftTurnKey, 0);
}
void PlayerService::SetGiftTurn(int turn) {
    store_.SetInt(giftTurnKey, turn);
}

// Gives a status only when the store started in some way other than Opened, and repeats it on each
// call until StoreNoticeSeen. That flag is a member and is not written to the store.
std::optional<platform::StoreStatus> PlayerService::StoreNotice() const {
    const platform::StoreStatus status = store_.Status();
    if (storeNoticeSeen_ || status.start == platform::StoreStart::Opened)
        return std::nullopt;
    return status;
}

void PlayerService::StoreNoticeSeen() {
    storeNoticeSeen_ = true;
}

// The same store holds the volume and vibration settings, so those go back to their defaults too.
// No change callback runs here.
void PlayerService::ResetProgress() {
    platform::WriteGroup group(store_);
    store_.RemoveAll();
}

void PlayerService::SaveDataRankMode(int rankScore, const BoosterStock& quantity) {
    platform::WriteGroup group(store_);
    store_.SetInt(rankScoreKey, rankScore);
    // Every kind in the table has a rankKey, even the unstocked Slot, so no key is skipped here as
    // it is for the adventure counts.
    for (const BoosterKind& kind : kBoosterKinds)
        store_.SetInt(kind.rankKey, quantity[size_t(kind.id)]);
}

int PlayerService::GetScoreRankMode() const {
    return store_.GetInt(rankScoreKey, 0);
}

PlayerService::BoosterStock PlayerService::GetDataRankMode() const {
    BoosterStock stock{};
    for (const BoosterKind& kind : kBoosterKinds)
        stock[size_t(kind.id)] = store_.GetInt(kind.rankKey, 0);
    return stock;
}

// Slot has an empty adventureKey, so whatever the caller passes for it is not saved.
void PlayerService::SaveQuantityBoosterAdventure(const BoosterStock& quantity) {
    platform::WriteGroup group(store_);
    for (const BoosterKind& kind : kBoosterKinds) {
        if (!kind.adventureKey.empty())
            store_.SetInt(kind.adventureKey, quantity[size_t(kind.id)]);
    }
}

// A count that was never stored comes from the kind's startingStock: 1 for Hint, 0 for the others.
// Slot has no key and keeps the 0 the array starts with.
PlayerService::BoosterStock PlayerService::GetDataAdventureMode() const {
    BoosterStock stock{};
    for (const BoosterKind& kind : kBoosterKinds) {
        if (!kind.adventureKey.empty())
            stock[size_t(kind.id)] = store_.GetInt(kind.adventureKey, kind.startingStock);
    }
    return stock;
}

template <typename T>
void PlayerService::SaveList(std::string_view key, const std::vector<T>& value) {
    // An empty list is still written, so that GetList can tell it from a list that was never
    // saved.
    if (value.empty()) {
        store_.SetString(key, "");
        return;
    }
    // Text elements are joined unescaped, so one that contains the separator would read back as
    // two. The check runs over the whole list before anything is written; when it throws, the
    // stored list is unchanged.
    if constexpr (std::is_same_v<T, std::string>) {
        for (const std::string& element : value) {
            if (element.find(Break) != std::string::npos)
                throw InvalidInputError();
        }
    }
    std::string joined;
    for (size_t i = 0; i < value.size(); ++i) {
        if (i > 0)
            joined += Break;
        joined += ToText(value[i]);
    }
    store_.SetString(key, joined);
}

// The default is returned only when the key is missing; a stored empty text is an empty list.
// Otherwise the text is cut at each separator, so two separators give three elements, and a
// numeric piece that is empty or unreadable becomes 0 and keeps its place.
template <typename T>
std::optional<std::vector<T>> PlayerService::GetList(
    std::string_view key, std::optional<std::vector<T>> defaultValue) const {
    if (!store_.HasKey(key))
        return defaultValue;
    const std::string data = store_.GetString(key, "");
    std::vector<T> list;
    if (data.empty())
        return list;
    size_t start = 0;
    while (true) {
        const size_t end = data.find(Break, start);
        const std::string_view piece =
            std::string_view(data).substr(start, end == std::string::npos ? end : end - start);
        list.push_back(FromText<T>(piece));
        if (end == std::string::npos)
            break;
        start = end + Break.size();
    }
    return list;
}

// The list templates are defined in this source file, so other files can link only against the
// element types instantiated here. A new type needs its own pair of lines.
template void PlayerService::SaveList<int>(std::string_view, const std::vector<int>&);
template void PlayerService::SaveList<int64_t>(std::string_view, const std::vector<int64_t>&);
template void PlayerService::SaveList<std::string>(std::string_view,
                                                   const std::vector<std::string>&);
template std::optional<std::vector<int>> PlayerService::GetList<int>(
    std::string_view, std::optional<std::vector<int>>) const;
template std::optional<std::vector<int64_t>> PlayerService::GetList<int64_t>(
    std::string_view, std::optional<std::vector<int64_t>>) const;
template std::optional<std::vector<std::string>> PlayerService::GetList<std::string>(
    std::string_view, std::optional<std::vector<std::string>>) const;

std::string PlayerService::ConvertBytesToString(const std::vector<uint8_t>& stars) {
    // Values are 0..3; masking to four bits keeps a stray larger value out of its neighbour.
    std::string packed;
    const size_t n = stars.size();
    size_t i = 0;
    for (; i + 1 < n; i += 2) {
        packed.push_back(char(((stars[i] & 0x0f) << 4) | (stars[i + 1] & 0x0f)));
    }
    // An odd last value takes the high half and leaves the low half 0: {3, 2, 1} becomes 0x32
    // 0x10.
    if (n % 2 == 1)
        packed.push_back(char((stars[n - 1] & 0x0f) << 4));
    return packed;
}

std::vector<uint8_t> PlayerService::ConvertStringToByte(std::string_view data) {
    std::vector<uint8_t> stars;
    stars.reserve(data.size() * 2);
    for (size_t i = 0; i < data.size(); ++i) {
        // Plain char may be signed; without the cast, a byte of 0x80 or more could shift as a
        // negative number.
        const auto c = static_cast<uint8_t>(data[i]);
        stars.push_back(uint8_t(c >> 4));
        // A zero low half in the last byte is taken for padding. 0x32 0x10 gives back {3, 2, 1},
        // but {3, 0} packs to 0x30 and returns as {3}, which SetStars allows for.
        const bool filler = i + 1 == data.size() && (c & 0x0f) == 0;
        if (!filler)
            stars.push_back(uint8_t(c & 0x0f));
    }
    return stars;
}

// Counts whole days from 1 January of year 1, which is tick 0, so the result is the start of the
// day. The date's fields are used unchecked.
int64_t PlayerService::DateToTicks(const platform::LocalDate& date) {
    const int64_t days =
        DaysFromCivil(date.year, unsigned(date.month), unsigned(date.day)) + kDaysFromYearOneTo1970;
    return days * TicksPerDay;
}

// The division drops the time of day. Tick 0 gives z = 306, day 306 of the year that began in
// March of year 0, and so 1 January of year 1.
platform::LocalDate PlayerService::TicksToDate(int64_t ticks) {
    // Civil date from a day count (the inverse of DaysFromCivil).
    const int64_t z = ticks / TicksPerDay - kDaysFromYearOneTo1970 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // Leap days are taken out before dividing by 365, or late days would spill into the next year.
    // The last day of an era, 146096, gives (146096 - 100 + 4 - 1) / 365 = 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, so 10 and 11 are January and February; they fall in the next
    // calendar year, which the (m <= 2) below adds.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = int64_t(yoe) + era * 400 + (m <= 2);
    return {int(y), int(m), int(d)};
}

}  // namespace game
