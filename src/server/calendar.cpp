/*
 * Converts between millisecond times, day numbers and UTC text. The day number is the common form:
 * times are floored to it, dates are parsed into it, and weeks are worked out on it by plain
 * subtraction.
 */
#include "server/calendar.h"

#include <chrono>
#include <cstdio>

namespace server {

using namespace std::chrono;

int64_t DayOf(Millis at) {
    // Flooring keeps times before 1970 on the right day: -1 ms is day -1, where integer division
    // would give 0.
    return floor<days>(sys_time<milliseconds>(milliseconds(at))).time_since_epoch().count();
}

std::string DateText(int64_t day) {
    const year_month_day ymd{sys_days(days(day))};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()),
                  unsigned(ymd.day()));
    return text;
}

std::optional<int64_t> ParseDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    int parts[3] = {0, 0, 0};
    const size_t starts[3] = {0, 5, 8};
    const size_t lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p) {
        for (size_t i = 0; i < lengths[p]; ++i) {
            const char c = text[starts[p] + i];
            // Checking digit by digit refuses signs and spaces that a number parser might let
            // through.
            if (c < '0' || c > '9')
                return std::nullopt;
            parts[p] = parts[p] * 10 + (c - '0');
        }
    }
    const year_month_day ymd{year(parts[0]), month(unsigned(parts[1])), day(unsigned(parts[2]))};
    // The shape alone would admit 30 February; ok() refuses it.
    if (!ymd.ok())
        return std::nullopt;
    return sys_days(ymd).time_since_epoch().count();
}

int64_t MondayOf(int64_t day) {
    // Day 0 was a Thursday, encoded 4, so its week starts on day -3.
    const weekday wd{sys_days(days(day))};
    // iso_encoding: Monday 1 ... Sunday 7.
    return day - int64_t(wd.iso_encoding() - 1);
}

std::string TimeText(Millis at) {
    const sys_time<milliseconds> t{milliseconds(at)};
    const sys_days d = floor<days>(t);
    const year_month_day ymd{d};
    // As d is floored, t - d is never negative: -1 ms prints as 23:59:59 of the day before.
    const hh_mm_ss<seconds> hms{floor<seconds>(t - d)};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(ymd.year()),
                  unsigned(ymd.month()), unsigned(ymd.day()), int(hms.hours().count()),
                  int(hms.minutes().count()), int(hms.seconds().count()));
    return text;
}

}  // namespace server
