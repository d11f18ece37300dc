#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "server/store.h"

namespace server {

// Days since 1970-01-01 (UTC) of a time; negative before it.
int64_t DayOf(Millis at);
// "YYYY-MM-DD" of a day number, and back (nothing for a malformed or impossible date).
std::string DateText(int64_t day);
std::optional<int64_t> ParseDate(std::string_view text);
// The Monday that starts the ISO week of `day`.
int64_t MondayOf(int64_t day);
// "2026-12-26T07:00:00Z", to the second.
std::string TimeText(Millis at);

}  // namespace server
