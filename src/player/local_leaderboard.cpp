/*
 * Keeps the ranked runs as one text entry in the preferences store. Adding a run decodes the whole
 * entry, inserts the run at its rank, trims the list and writes it all back. Reading goes through
 * the same decoder, which drops damaged entries one by one, and then sorts the rest.
 */
#include "player/local_leaderboard.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace game {
namespace {

// Succeeds only if the whole text is one number that fits an int: "12x" leaves ptr short of the
// end, and an overflow sets ec. A leading minus is accepted, so callers check the range
// themselves.
bool ParseInt(std::string_view text, int* value) {
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, *value);
    return ec == std::errc() && ptr == end;
}

bool ParseDate(std::string_view text, platform::LocalDate* date) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    platform::LocalDate d;
    if (!ParseInt(text.substr(0, 4), &d.year) || !ParseInt(text.substr(5, 2), &d.month) ||
        !ParseInt(text.substr(8, 2), &d.day)) {
        return false;
    }
    if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31)
        return false;
    *date = d;
    return true;
}

// Fills the output only after the name, score and date have all passed, so a failed parse leaves
// the caller's entry as it was.
bool ParseEntry(std::string_view text, LocalLeaderboard::Entry* entry) {
    const size_t first = text.find(':');
    if (first == std::string_view::npos)
        return false;
    const size_t second = text.find(':', first + 1);
    if (second == std::string_view::npos)
        return false;
    LocalLeaderboard::Entry e;
    e.name = std::string(text.substr(0, first));
    if (!LocalLeaderboard::IsValidName(e.name))
        return false;
    if (!ParseInt(text.substr(first + 1, second - first - 1), &e.score) || e.score < 0) {
        return false;
    }
    if (!ParseDate(text.substr(second + 1), &e.date))
        return false;
    *entry = std::move(e);
    return true;
}

}  // namespace

bool LocalLeaderboard::IsValidName(std::string_view name) {
    if (name.empty())
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

bool LocalLeaderboard::Add(std::string_view name, int score, platform::LocalDate date) {
    // A run without points earns no place, least of all the first.
    if (!IsValidName(name) || score <= 0)
        return false;
    std::vector<Entry> entries = Entries();
    // After every equal score: the one who got there first stays ahead.
    auto at = std::upper_bound(entries.begin(), entries.end(), score,
                               [](int s, const Entry& e) { return s > e.score; });
    entries.insert(at, Entry{std::string(name), score, date});
    // A run that ranks below a full list is inserted and cut off again; Add still returns true for
    // it.
    if (entries.size() > kMaxEntries)
        entries.resize(kMaxEntries);
    store_.SetString(LeaderboardKey, Encode(entries));
    return true;
}

std::vector<LocalLeaderboard::Entry> LocalLeaderboard::Entries() const {
    std::vector<Entry> entries = Decode(store_.GetString(LeaderboardKey, ""));
    // Add's binary search needs descending scores, which stored text does not guarantee. The sort
    // is stable so that equal scores keep their stored order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.score > b.score; });
    return entries;
}

// The separators are not escaped; this works because IsValidName, checked in Add, allows neither
// ':' nor '~' in a name.
std::string LocalLeaderboard::Encode(const std::vector<Entry>& entries) {
    std::string text;
    for (const Entry& e : entries) {
        char date[32];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", e.date.year, e.date.month, e.date.day);
        if (!text.empty())
            text += '~';
        text += e.name + ':' + std::to_string(e.score) + ':' + date;
    }
    return text;
}

// A bad piece costs only itself: "a:5:2024-01-02~bad~b:3:2024-01-03" gives two entries. An empty
// text gives an empty list.
std::vector<LocalLeaderboard::Entry> LocalLeaderboard::Decode(std::string_view text) {
    std::vector<Entry> entries;
    while (!text.empty()) {
        const size_t cut = text.find('~');
        Entry e;
        if (ParseEntry(text.substr(0, cut), &e))
            entries.push_back(std::move(e));
        if (cut == std::string_view::npos)
            break;
        text.remove_prefix(cut + 1);
    }
    return entries;
}

}  // namespace game
