/*
 * Decides when the rating prompt may appear and opens the game's pages through the device. The
 * number of showings and the date of the first one live in the preferences, so the schedule
 * carries over between runs. Each granted showing raises the number, which picks the wait for the
 * next one, measured from the first day and not from the last showing.
 */
#include "common/game_service.h"

#include <algorithm>
#include <cstdio>

namespace game {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
long DaysFromCivil(platform::LocalDate d) {
    const long y = d.year - (d.month <= 2 ? 1 : 0);
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    // Months are counted from March, so a leap day falls at the very end of the counted year:
    // March gives 0, February 11.
    const long mp = (d.month + 9) % 12;
    const long doy = (153 * mp + 2) / 5 + d.day - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

}  // namespace

GameService::GameService(std::string tos, std::string privacy, std::string rate,
                         platform::Preferences& store, platform::Device& deviceInfo)
    : dayShowRate{0, 2, 10, 30},
      tosURL(std::move(tos)),
      privacyURL(std::move(privacy)),
      rateURL(std::move(rate)),
      prefs(store),
      device(deviceInfo) {}

bool GameService::CanShowRate() {
    if (GetRate())
        return false;
    const int n = prefs.GetInt(TimesRate, 0);
    const platform::LocalDate today = device.Today();
    if (n == 0) {
        firstTimeShowRate = today;
        prefs.SetString(FirstDayShowRate, DateText(today));
        prefs.SetInt(TimesRate, 1);
        return true;
    }
    platform::LocalDate first = today;
    // An unreadable stored date counts as today; the gap is then 0 days, below the waits of 2, 10
    // and 30.
    if (!ParseDate(prefs.GetString(FirstDayShowRate, DateText(today)), &first))
        first = today;
    // One showing so far means a wait of 2 days, two mean 10, and three or more keep using 30.
    const int threshold = dayShowRate[size_t(std::min(n, 3))];
    if (DaysBetween(first, today) >= threshold) {
        prefs.SetInt(TimesRate, n + 1);
        return true;
    }
    return false;
}

bool GameService::GetRate() const {
    return prefs.GetInt(IsRateUsKey, 0) != 0;
}
void GameService::SetRate() {
    prefs.SetInt(IsRateUsKey, 1);
}
void GameService::Rate() {
    device.OpenUrl(rateURL);
}
void GameService::TOS() {
    device.OpenUrl(tosURL);
}
void GameService::Privacy() {
    device.OpenUrl(privacyURL);
}

std::string GameService::DateText(platform::LocalDate date) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

bool GameService::ParseDate(const std::string& text, platform::LocalDate* date) {
    platform::LocalDate d;
    char tail = 0;
    // The extra %c catches trailing text: "2024-05-06x" fills four fields instead of three and is
    // refused.
    if (std::sscanf(text.c_str(), "%d-%d-%d%c", &d.year, &d.month, &d.day, &tail) != 3) {
        return false;
    }
    if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31)
        return false;
    *date = d;
    return true;
}

long GameService::DaysBetween(platform::LocalDate from, platform::LocalDate to) {
    return DaysFromCivil(to) - DaysFromCivil(from);
}

}  // namespace game
