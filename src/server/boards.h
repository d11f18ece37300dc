#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "server/store.h"

namespace server {

// The exact board a name asks for at `now`: "rank"; "rank-week" (this ISO week, from Monday
// 00:00 UTC) or "rank-week-YYYY-MM-DD" (the week starting that Monday); "daily" (today, UTC) or
// "daily-YYYY-MM-DD". Nothing for any other name.
std::optional<std::string> ResolveBoard(std::string_view name, Millis now);
std::string WeekBoard(Millis now);
std::string DailyBoard(int64_t day);

}  // namespace server
