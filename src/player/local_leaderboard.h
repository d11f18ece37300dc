#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/device.h"
#include "platform/preferences.h"

namespace game {

// The ranked runs finished on this device, kept in the preferences store as one text entry.
class LocalLeaderboard {
public:
    static constexpr const char* LeaderboardKey = "ldb";
    // Only the best runs are kept; the board never shows more.
    static constexpr size_t kMaxEntries = 100;

    struct Entry {
        std::string name;
        int score = 0;
        platform::LocalDate date;
        bool operator==(const Entry&) const = default;
    };

    explicit LocalLeaderboard(platform::Preferences& store) : store_(store) {}

    // Records a finished ranked run. False, and nothing stored, when the name is not one or more
    // ASCII letters or digits or the score is negative.
    bool Add(std::string_view name, int score, platform::LocalDate date);
    // Best score first; equal scores keep the order they were reached in.
    std::vector<Entry> Entries() const;

    static bool IsValidName(std::string_view name);
    // "name:score:YYYY-MM-DD" per entry, joined by '~'. Unreadable entries are skipped.
    static std::string Encode(const std::vector<Entry>& entries);
    static std::vector<Entry> Decode(std::string_view text);

private:
    platform::Preferences& store_;
};

}  // namespace game
