#pragma once

#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/preferences.h"

namespace game {

// The rate-prompt schedule, kept in the store, and the game's outside addresses.
class GameService {
public:
    static constexpr const char* FirstDayShowRate = "fds";
    static constexpr const char* IsRateUsKey = "iru";
    static constexpr const char* TimesRate = "tru";

    GameService(std::string tos, std::string privacy, std::string rate,
                platform::Preferences& prefs, platform::Device& device);

    // Whether the prompt may show now; a yes counts as a showing in the store.
    bool CanShowRate();
    // True once the player rated: never ask again.
    bool GetRate() const;
    void SetRate();
    void Rate();
    void TOS();
    void Privacy();

    // Dates in the store are written as "YYYY-MM-DD".
    static std::string DateText(platform::LocalDate date);
    // False for text that is not such a date.
    static bool ParseDate(const std::string& text, platform::LocalDate* date);
    // Days from the first date to the second (negative when the second is earlier).
    static long DaysBetween(platform::LocalDate from, platform::LocalDate to);

private:
    std::vector<int> dayShowRate;
    platform::LocalDate firstTimeShowRate;
    std::string tosURL, privacyURL, rateURL;
    platform::Preferences& prefs;
    platform::Device& device;
};

}  // namespace game
