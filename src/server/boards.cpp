/*
 * Turns the board names a caller may ask for into the exact name of one board. Short names are
 * dated from the current time, while dated names are checked and passed through unchanged.
 */
#include "server/boards.h"

#include "server/calendar.h"

namespace server {
namespace {

constexpr std::string_view kWeek = "rank-week";
constexpr std::string_view kDaily = "daily";

}  // namespace

std::string WeekBoard(Millis now) {
    return std::string(kWeek) + "-" + DateText(MondayOf(DayOf(now)));
}

std::string DailyBoard(int64_t day) {
    return std::string(kDaily) + "-" + DateText(day);
}

std::optional<std::string> ResolveBoard(std::string_view name, Millis now) {
    if (name == "rank")
        return std::string(name);
    if (name == kWeek)
        return WeekBoard(now);
    if (name == kDaily)
        return DailyBoard(DayOf(now));
    // The 11 is a dash plus the ten characters of a date.
    if (name.size() == kWeek.size() + 11 && name.substr(0, kWeek.size() + 1) == "rank-week-") {
        const auto day = ParseDate(name.substr(kWeek.size() + 1));
        // Only a Monday is accepted, so a week has one name; a Wednesday's date gives nothing.
        if (day && MondayOf(*day) == *day)
            return std::string(name);
        return std::nullopt;
    }
    if (name.size() == kDaily.size() + 11 && name.substr(0, kDaily.size() + 1) == "daily-") {
        if (ParseDate(name.substr(kDaily.size() + 1)))
            return std::string(name);
    }
    return std::nullopt;
}

}  // namespace server
