/*
 * Turns JSON text into the structs of the world leaderboard and back, for server answers as well
 * as for records written by the Store functions and read by the Load functions. Each parser fills
 * a local struct and returns nothing when the text is not a JSON object or a required field is
 * absent or of the wrong type, so callers don't receive a half-filled result. Optional fields just
 * keep their defaults. The writers share one dump function, and seeds travel as text that must
 * pass the same hex check on the way in.
 */
#include "common/world_api.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>

namespace game::world {
namespace {

using Json = nlohmann::json;

// The false argument turns parse exceptions off: broken text gives a discarded value, which ends
// as an empty result, and so does valid JSON that is not an object, such as an array.
std::optional<Json> Parse(std::string_view text) {
    Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    return json;
}

// Leaves the output untouched on failure, so callers can ignore the result for an optional field
// and keep its default.
bool Text(const Json& json, const char* key, std::string* out) {
    auto it = json.find(key);
    if (it == json.end() || !it->is_string())
        return false;
    *out = it->get<std::string>();
    return true;
}

// Takes integer numbers only, so 3.0 is refused, and leaves the output untouched on failure.
// Reading through 64 bits lets 3000000000 be refused instead of being cut down to an int.
bool Int(const Json& json, const char* key, int* out) {
    auto it = json.find(key);
    if (it == json.end() || !it->is_number_integer())
        return false;
    const int64_t value = it->get<int64_t>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return false;
    *out = int(value);
    return true;
}

// Only the 64 hex digits the server hands out; a decimal seed is not one of its.
std::optional<rules::Seed> HexSeed(const Json& json, const char* key) {
    std::string text;
    if (!Text(json, key, &text) || text.size() != 64)
        return std::nullopt;
    return rules::Seed::Parse(text);
}

// The characters are checked first because from_chars would accept a minus sign and stop without
// an error at a later non-digit. Its error code then reports a number too large for an int.
bool Digits(std::string_view text, int* out) {
    if (text.empty())
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return ec == std::errc();
}

// Days from 1 January 1970 to a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // The year is taken to start in March, so January and February belong to the one before and a
    // leap day comes last.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years, or 146097 days. 1 January 1970 falls in era 4 with doe 135080, and 4 *
    // 146097 + 135080 - 719468 is 0.
    return era * 146097 + int64_t(doe) - 719468;
}

// A missing list gives no rows, but a value that is not an array, or a single bad row, refuses
// them all. In a row, rank, name and score are required; player and me are optional.
std::optional<std::vector<Row>> Rows(const Json& json, const char* key) {
    std::vector<Row> rows;
    auto it = json.find(key);
    if (it == json.end())
        return rows;
    if (!it->is_array())
        return std::nullopt;
    for (const Json& entry : *it) {
        Row row;
        if (!entry.is_object() || !Int(entry, "rank", &row.rank) ||
            !Text(entry, "name", &row.name) || !Int(entry, "score", &row.score))
            return std::nullopt;
        Text(entry, "player", &row.player);
        if (auto me = entry.find("me"); me != entry.end() && me->is_boolean())
            row.me = me->get<bool>();
        rows.push_back(std::move(row));
    }
    return rows;
}

// The indent of -1 keeps the text on one line.
std::string Dump(const Json& json) {
    // Names are the player's own bytes; a broken sequence must not stop the run being sent.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

// Checks the separators at their fixed places, then the number groups, then the zone. Offsets
// other than zero are refused because no conversion is made, and fractions are skipped, so the
// result is in whole seconds.
std::optional<int64_t> ParseTime(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SS, then fractions, then Z or +00:00.
    if (text.size() < 20 || text[4] != '-' || text[7] != '-' ||
        (text[10] != 'T' && text[10] != 't') || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!Digits(text.substr(0, 4), &year) || !Digits(text.substr(5, 2), &month) ||
        !Digits(text.substr(8, 2), &day) || !Digits(text.substr(11, 2), &hour) ||
        !Digits(text.substr(14, 2), &minute) || !Digits(text.substr(17, 2), &second))
        return std::nullopt;
    // Second 60 is let through for leap seconds and counts as the first second of the next minute.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    std::string_view rest = text.substr(19);
    if (!rest.empty() && rest.front() == '.') {
        rest.remove_prefix(1);
        size_t digits = 0;
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9')
            ++digits;
        if (digits == 0)
            return std::nullopt;
        rest.remove_prefix(digits);
    }
    if (rest != "Z" && rest != "z" && rest != "+00:00")
        return std::nullopt;
    // "1970-01-02T00:01:05Z" gives 86400 + 60 + 5, which is 86465.
    return DaysFromCivil(year, unsigned(month), unsigned(day)) * 86400 + hour * 3600 + minute * 60 +
           second;
}

std::string UtcDate(int64_t unixSeconds) {
    // Division truncates toward zero, so times before 1970 are shifted first to round down: -1
    // gives (-1 - 86399) / 86400, which is -1, the day before.
    const int64_t z =
        (unixSeconds >= 0 ? unixSeconds / 86400 : (unixSeconds - 86399) / 86400) + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // Leap days are taken out before dividing by 365; otherwise they would add up and push late
    // days into the following year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month 0 is March here, so 10 and 11 are January and February, which belong to the next
    // calendar year and add one to it below.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = int64_t(yoe) + era * 400 + (m <= 2);
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u", static_cast<long long>(y), m, d);
    return text;
}

std::optional<Credentials> ParseCredentials(std::string_view text) {
    const std::optional<Json> json = Parse(text);
    Credentials c;
    if (!json || !Text(*json, "player", &c.player) || !Text(*json, "token", &c.token) ||
        c.player.empty() || c.token.empty())
        return std::nullopt;
    return c;
}

// The answer gives the expiry as a time text, which is turned into Unix seconds here. The ticket's
// date is not read from the answer.
std::optional<Ticket> ParseTicketAnswer(std::string_view text) {
    const std::optional<Json> json = Parse(text);
    if (!json)
        return std::nullopt;
    Ticket ticket;
    std::string expires;
    const std::optional<rules::Seed> seed = HexSeed(*json, "seed");
    if (!Text(*json, "run", &ticket.run) || ticket.run.empty() || !seed ||
        !Text(*json, "expires", &expires))
        return std::nullopt;
    const std::optional<int64_t> at = ParseTime(expires);
    if (!at)
        return std::nullopt;
    ticket.seed = *seed;
    ticket.expires = *at;
    return ticket;
}

std::optional<Daily> ParseDaily(std::string_view text) {
    const std::optional<Json> json = Parse(text);
    if (!json)
        return std::nullopt;
    Daily d;
    const std::optional<rules::Seed> seed = HexSeed(*json, "seed");
    // A negative number or fewer than one kind refuses the answer just as a missing field does;
    // mode and level may be absent.
    if (!Text(*json, "date", &d.date) || !Text(*json, "board", &d.board) ||
        !Int(*json, "number", &d.number) || !Int(*json, "kinds", &d.kinds) ||
        !Text(*json, "hash", &d.hash) || !seed || d.number < 0 || d.kinds < 1)
        return std::nullopt;
    Text(*json, "mode", &d.mode);
    Text(*json, "level", &d.level);
    d.seed = *seed;
    return d;
}

std::optional<Board> ParseBoard(std::string_view text) {
    const std::optional<Json> json = Parse(text);
    if (!json)
        return std::nullopt;
    Board board;
    if (!Text(*json, "board", &board.name))
        return std::nullopt;
    // The result is ignored on purpose: a board without a player count is still accepted.
    Int(*json, "players", &board.players);
    std::optional<std::vector<Row>> top = Rows(*json, "top");
    std::optional<std::vector<Row>> around = Rows(*json, "around");
    if (!top || !around)
        return std::nullopt;
    board.top = std::move(*top);
    board.around = std::move(*around);
    return board;
}

std::string DescribeError(int status, std::string_view body) {
    std::string line = "HTTP " + std::to_string(status);
    const std::optional<Json> json = Parse(body);
    if (!json)
        return line;
    std::string part;
    // Texts are added in this order, so status 409 with error "late" and reason "old" reads "HTTP
    // 409 late old".
    for (const char* key : {"error", "why", "reason"}) {
        if (Text(*json, key, &part) && !part.empty())
            line += " " + part;
    }
    return line;
}

std::string FinishBody(const std::string& name, int score, const std::vector<LevelRun>& levels) {
    Json json = Json::object();
    json["name"] = name;
    json["score"] = score;
    Json list = Json::array();
    for (const LevelRun& level : levels)
        list.push_back({{"hash", level.hash}, {"run", level.run}});
    json["levels"] = std::move(list);
    return Dump(json);
}

std::string StoreTicket(const Ticket& ticket) {
    Json json = {{"run", ticket.run},
                 {"seed", ticket.seed.ToText()},
                 {"expires", ticket.expires},
                 {"date", ticket.date}};
    return Dump(json);
}

// Unlike the server's answer, the stored form holds the expiry as an integer of Unix seconds, so
// ParseTicketAnswer cannot read it. The date is optional.
std::optional<Ticket> LoadTicket(std::string_view text) {
    const std::optional<Json> json = Parse(text);
    if (!json)
        return std::nullopt;
    Ticket ticket;
    const std::optional<rules::Seed> seed = HexSeed(*json, "seed");
    auto expires = json->find("expires");
    if (!Text(*json, "run", &ticket.run) || !seed || expires == json->end() ||
        !expires->is_number_integer())
        return std::nullopt;
    ticket.seed = *seed;
    ticket.expires = expires->get<int64_t>();
    Text(*json, "date", &ticket.date);
    return ticket;
}

std::string StoreDaily(const Daily& d) {
    Json json = {{"date", d.date},     {"board", d.board},       {"mode", d.mode},
                 {"number", d.number}, {"level", d.level},       {"hash", d.hash},
                 {"kinds", d.kinds},   {"seed", d.seed.ToText()}};
    return Dump(json);
}

// StoreDaily writes the same keys that the server's answer uses, so one parser serves both; a key
// renamed in one place must be renamed in the other.
std::optional<Daily> LoadDaily(std::string_view text) {
    return ParseDaily(text);
}

std::string StoreRun(const RunInPlay& run) {
    Json levels = Json::array();
    for (const LevelRun& level : run.levels)
        levels.push_back({{"hash", level.hash}, {"run", level.run}});
    Json json = {{"board", run.board},        {"run", run.run},
                 {"seed", run.seed.ToText()}, {"broken", run.broken},
                 {"number", run.number},      {"kinds", run.kinds},
                 {"hash", run.hash},          {"levels", std::move(levels)}};
    return Dump(json);
}

// Board, run and seed are required, while the other fields fall back to their defaults. The levels
// list may be absent, but one malformed level refuses the whole record, so no level is silently
// left out.
std::optional<RunInPlay> LoadRun(std::string_view text) {
    const std::optional<Json> json = Parse(text);
    if (!json)
        return std::nullopt;
    RunInPlay run;
    const std::optional<rules::Seed> seed = HexSeed(*json, "seed");
    if (!Text(*json, "board", &run.board) || !Text(*json, "run", &run.run) || !seed)
        return std::nullopt;
    run.seed = *seed;
    if (auto broken = json->find("broken"); broken != json->end() && broken->is_boolean())
        run.broken = broken->get<bool>();
    Int(*json, "number", &run.number);
    Int(*json, "kinds", &run.kinds);
    Text(*json, "hash", &run.hash);
    if (auto levels = json->find("levels"); levels != json->end() && levels->is_array()) {
        for (const Json& level : *levels) {
            LevelRun l;
            if (!level.is_object() || !Text(level, "hash", &l.hash) || !Text(level, "run", &l.run))
                return std::nullopt;
            run.levels.push_back(std::move(l));
        }
    }
    return run;
}

// The body is stored as a string inside this object, not as nested JSON, so LoadFinished hands it
// back as text without parsing it.
std::string StoreFinished(const Finished& finished) {
    return Dump({{"run", finished.run}, {"board", finished.board}, {"body", finished.body}});
}

std::optional<Finished> LoadFinished(std::string_view text) {
    const std::optional<Json> json = Parse(text);
    Finished finished;
    if (!json || !Text(*json, "run", &finished.run) || finished.run.empty() ||
        !Text(*json, "body", &finished.body))
        return std::nullopt;
    Text(*json, "board", &finished.board);
    return finished;
}

}  // namespace game::world
