/*
 * Answers the leaderboard's HTTP requests: a request is routed by method and path, then passes
 * checks that each return an error response at the first failure, and lasting state is left to the
 * store. A game takes two calls. Starting hands out a ticket that fixes the seed and the expiry;
 * finishing checks the submitted runs against that seed and the server's own levels, so the score
 * written is the one computed here. Requests on different threads share the two rate limiters, the
 * time of the next sweep and the store.
 */
#include "server/service.h"

#include <charconv>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "levels/sha256.h"
#include "rules/ranked_run.h"
#include "rules/run.h"
#include "server/boards.h"
#include "server/calendar.h"
#include "server/ids.h"

namespace server {
namespace {

using nlohmann::json;

// Both the default and the upper bound of `limit`. The error text in Board spells the number out,
// so the two have to change together.
constexpr int kMaxLimit = 100;
constexpr int kAroundEach = 5;
// Request bodies are flat: a few objects in one list.
constexpr int kMaxJsonDepth = 8;

Response Json(int status, const json& body) {
    Response r;
    r.status = status;
    r.body = body.dump();
    return r;
}

Response Error(int status, std::string_view code, std::string_view reason) {
    return Json(status, {{"error", code}, {"reason", reason}});
}

// Level and move are indexes for which 0 is a real value, so -1 stands for "none" and leaves the
// field out of the body.
Response Refused(std::string_view why, std::string_view reason, int level = -1, int move = -1) {
    json body = {{"error", "refused"}, {"why", why}, {"reason", reason}};
    if (level >= 0)
        body["level"] = level;
    if (move >= 0)
        body["move"] = move;
    return Json(422, body);
}

Response Limited(int seconds) {
    Response r = Error(429, "rate_limited", "too many requests; try again later");
    r.retryAfter = seconds;
    return r;
}

// A body that is no JSON, or nested deeper than any request of the API, reads as nothing.
std::optional<json> ParseBody(std::string_view body) {
    // Once set, the flag stays set, so the callback turns down each value it is asked about from
    // there on.
    bool tooDeep = false;
    // The last argument makes malformed text come back as a discarded value instead of an
    // exception, which Handle would answer with 500 rather than the callers' 400.
    json doc = json::parse(
        body,
        [&tooDeep](int depth, json::parse_event_t, json&) {
            if (depth > kMaxJsonDepth)
                tooDeep = true;
            return !tooDeep;
        },
        false);
    if (tooDeep || doc.is_discarded())
        return std::nullopt;
    return doc;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::string> PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            // Both digits must lie inside the text: a '%' at index 5 needs index 7, so a text of 7
            // characters or fewer is cut short and refused.
            if (i + 2 >= text.size())
                return std::nullopt;
            const int hi = HexValue(text[i + 1]);
            const int lo = HexValue(text[i + 2]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            // "%2B" gives 2 and 11, so 2 * 16 + 11 = 43, which is '+'. That is how a literal plus
            // has to be sent, since a bare one reads as a space.
            out += char(hi * 16 + lo);
            i += 2;
        } else if (text[i] == '+') {
            out += ' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

// The value of `key` in a query string; nothing when absent, and "bad" for a broken escape.
std::optional<std::string> QueryValue(std::string_view query, std::string_view key, bool& bad) {
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        const size_t eq = pair.find('=');
        // Only values are decoded, so a key written with escapes does not match. The first match
        // decides, and later pairs with the same key are not looked at.
        if (pair.substr(0, eq) != key)
            continue;
        // A key without '=' counts as present with an empty value: a bare "limit" fails Board's
        // number check instead of falling back to the default.
        auto value = PercentDecode(eq == std::string_view::npos ? "" : pair.substr(eq + 1));
        if (!value)
            bad = true;
        return value;
    }
    return std::nullopt;
}

json RowJson(const Row& row, bool me) {
    json j = {{"rank", row.rank},
              {"name", row.entry.name},
              {"score", row.entry.score},
              {"player", row.entry.player}};
    if (me)
        j["me"] = true;
    return j;
}

// Decodes one UTF-8 sequence at `i`; -1 for a malformed one.
int32_t NextCodePoint(std::string_view s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char first = byte(i);
    int length = 0;
    int32_t cp = 0;
    if (first < 0x80) {
        ++i;
        return first;
    } else if ((first & 0xE0) == 0xC0) {
        length = 2;
        cp = first & 0x1F;
    } else if ((first & 0xF0) == 0xE0) {
        length = 3;
        cp = first & 0x0F;
    } else if ((first & 0xF8) == 0xF0) {
        length = 4;
        cp = first & 0x07;
    } else {
        return -1;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (i + size_t(length) > s.size())
        return -1;
    for (int k = 1; k < length; ++k) {
        const unsigned char c = byte(i + size_t(k));
        if ((c & 0xC0) != 0x80)
            return -1;
        // Each continuation byte adds six bits. E2 82 AC starts as 2, becomes 2 * 64 + 2 = 130,
        // then 130 * 64 + 44 = 8364, the euro sign U+20AC.
        cp = cp << 6 | (c & 0x3F);
    }
    // The smallest code point that needs each length, indexed by that length. It rules out
    // overlong forms: C0 80 decodes to 0, which is below 0x80 and belongs in one byte. The same
    // test refuses surrogates and values past the end of Unicode.
    static constexpr int32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return -1;
    i += size_t(length);
    return cp;
}

// Leaves out the control characters and the Unicode line and paragraph separators, so that a name
// stays on one line. Other code points, such as accented letters and emoji, pass.
bool Printable(int32_t cp) {
    return cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp <= 0x9F) && cp != 0x2028 && cp != 0x2029;
}

}  // namespace

// Returns the name without the plain spaces around it, or nothing when it is blank, malformed or
// too long. The limit counts code points, not bytes, so 16 characters may take up to 64 bytes, and
// a combining accent counts by itself.
std::optional<std::string> CheckName(std::string_view name) {
    const size_t first = name.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    // For "  Al " the first other character is at 2 and the last at 3, so 3 - 2 + 1 = 2 characters
    // are kept.
    name = name.substr(first, name.find_last_not_of(' ') - first + 1);
    int count = 0;
    for (size_t i = 0; i < name.size();) {
        const int32_t cp = NextCodePoint(name, i);
        if (cp < 0 || !Printable(cp) || ++count > 16)
            return std::nullopt;
    }
    return std::string(name);
}

Service::Service(Store& store, const Catalogue& levels, Clock clock, Limits limits)
    : store_(store),
      levels_(levels),
      clock_(std::move(clock)),
      byAddress_(limits.addressRate, limits.addressBurst),
      byPlayer_(limits.playerRate, limits.playerBurst) {}

// The query is cut off before comparing, and the slash in "/v1/" keeps a path such as "/v1x" from
// counting as part of the API.
bool Service::IsApi(std::string_view target) {
    const std::string_view path = target.substr(0, target.find('?'));
    return path == "/healthz" || path == "/v1" || path.substr(0, 4) == "/v1/";
}

// Turns a standard exception from any route into a 500 with fixed text, so the exception's own
// message does not reach the client.
Response Service::Handle(const Request& request) {
    try {
        return Route(request);
    } catch (const StoreError&) {
        return Error(500, "internal", "the leaderboard's store cannot answer now; try again later");
    } catch (const std::exception&) {
        return Error(500, "internal", "the request could not be handled");
    }
}

Response Service::Route(const Request& r) {
    const size_t q = r.target.find('?');
    const std::string_view path = std::string_view(r.target).substr(0, q);
    const std::string_view query =
        q == std::string::npos ? std::string_view() : std::string_view(r.target).substr(q + 1);
    if (path == "/healthz")
        return r.method == "GET" ? Health() : Error(404, "not_found", "no such route");
    // Health checks are answered above and take no token, so frequent probes cannot empty an
    // address's bucket. Everything below is counted, unknown routes included.
    if (const int wait = byAddress_.Take(r.address, clock_()); wait > 0)
        return Limited(wait);
    constexpr std::string_view kBoards = "/v1/boards/";
    constexpr std::string_view kRuns = "/v1/runs/";
    constexpr std::string_view kFinish = "/finish";
    if (r.method == "POST" && path == "/v1/players")
        return CreatePlayer(r);
    if (r.method == "POST" && path == "/v1/runs/start")
        return StartRun(r);
    // The strict comparison demands at least one character of id between prefix and suffix.
    // "/v1/runs/r_1/finish" has 19 characters, and 19 - 9 - 7 leaves the 3 of "r_1";
    // "/v1/runs//finish" has 16 and falls through to the 404.
    if (r.method == "POST" && path.size() > kRuns.size() + kFinish.size() &&
        path.substr(0, kRuns.size()) == kRuns &&
        path.substr(path.size() - kFinish.size()) == kFinish)
        return FinishRun(r, path.substr(kRuns.size(), path.size() - kRuns.size() - kFinish.size()));
    if (r.method == "GET" && path.size() > kBoards.size() &&
        path.substr(0, kBoards.size()) == kBoards) {
        const auto name = PercentDecode(path.substr(kBoards.size()));
        if (!name)
            return Error(400, "bad_request", "the board name is not a valid path");
        return Board(r, *name, query);
    }
    if (r.method == "GET" && path == "/v1/daily")
        return Daily();
    return Error(404, "not_found", "no such route");
}

std::optional<std::string> Service::Authorize(const Request& r) {
    constexpr std::string_view kBearer = "Bearer ";
    std::string_view header = r.authorization;
    if (header.substr(0, kBearer.size()) != kBearer)
        return std::nullopt;
    header.remove_prefix(kBearer.size());
    while (!header.empty() && header.front() == ' ')
        header.remove_prefix(1);
    while (!header.empty() && header.back() == ' ')
        header.remove_suffix(1);
    // The shape is checked before hashing, so a header that cannot hold a token costs no store
    // lookup.
    if (!IsId(header, "", 64))
        return std::nullopt;
    return store_.PlayerByTokenHash(levels::Sha256::Hex(header));
}

Response Service::CreatePlayer(const Request& r) {
    if (!r.body.empty()) {
        const auto body = ParseBody(r.body);
        if (!body || !body->is_object())
            return Error(400, "bad_request", "the body must be empty or a JSON object");
    }
    const Millis now = clock_();
    // Ids are 128 random bits: a clash would be a broken random source, not bad luck.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::string id = NewPlayerId();
        const std::string token = NewToken();
        // The store gets only the token's hash. The token itself appears in this one response and
        // cannot be read back from the store later.
        if (store_.CreatePlayer(id, levels::Sha256::Hex(token), now))
            return Json(201, {{"player", id}, {"token", token}});
    }
    return Error(500, "internal", "no player id could be made");
}

Response Service::StartRun(const Request& r) {
    const auto player = Authorize(r);
    if (!player)
        return Error(401, "unauthorized", "a valid Authorization: Bearer token is needed");
    const Millis now = clock_();
    // The key is the player's id, so this can only come after Authorize. StartRun and FinishRun
    // draw on the same bucket.
    if (const int wait = byPlayer_.Take(*player, now); wait > 0)
        return Limited(wait);
    const auto body = ParseBody(r.body);
    // Points into `body`, which has to live as long as it is used. Null covers a body that did not
    // parse, is no object or lacks the key, so one check below handles them all.
    const json* board =
        body && body->is_object() && body->contains("board") ? &body->at("board") : nullptr;
    if (!board || !board->is_string() || (*board != "rank" && *board != "daily"))
        return Error(400, "bad_request",
                     "the body must be {\"board\":\"rank\"} or {\"board\":\"daily\"}");
    Ticket t;
    t.player = *player;
    t.kind = board->get<std::string>();
    t.created = now;
    t.expires = now + kTicketMillis;
    json levels = json::array();
    // A ranked run gets a fresh seed and the whole list of levels, numbered from 0 in the order
    // FinishRun expects them back. Its ticket names no board.
    if (t.kind == "rank") {
        t.seed = NewSeedText();
        for (size_t k = 0; k < levels_.Rank().size(); ++k)
            levels.push_back({{"number", k}, {"hash", levels_.Rank()[k].hash}});
    } else {
        // The day is settled here and kept in the ticket's board name. A run started just before
        // midnight therefore still counts for the day it began.
        const DailyChoice daily = levels_.Daily(DayOf(now));
        if (!daily.level)
            return Error(500, "internal", "there is no daily challenge");
        t.board = DailyBoard(daily.day);
        t.seed = daily.seed.ToText();
        levels.push_back({{"number", daily.number}, {"hash", daily.level->hash}});
    }
    for (int attempt = 0;; ++attempt) {
        t.id = NewTicketId();
        if (store_.CreateTicket(t))
            break;
        if (attempt == 2)
            return Error(500, "internal", "no run id could be made");
    }
    SweepTickets(now);
    return Json(201, {{"run", t.id},
                      {"board", t.kind == "rank" ? std::string("rank") : t.board},
                      {"seed", t.seed},
                      {"expires", TimeText(t.expires)},
                      {"levels", levels}});
}

void Service::SweepTickets(Millis now) {
    // The exchange succeeds only if the value is still the one read here, and it moves the next
    // turn ahead in the same step, before the sweep begins. Of several threads that find a sweep
    // due, just one gets past it.
    Millis due = nextSweep_.load();
    // One request of one thread sweeps; the others go on.
    if (now < due || !nextSweep_.compare_exchange_strong(due, now + kSweepEveryMillis))
        return;
    try {
        // Expired tickets stay for a while longer, so that a late finish is told its run expired
        // instead of that it is unknown. The cap bounds how much work one start request takes on.
        const int64_t dropped = store_.DropTickets(now - kKeepExpiredMillis, kSweepMost);
        // A full sweep leaves more: the next start sweeps again.
        if (dropped == kSweepMost)
            nextSweep_ = now;
    } catch (const StoreError& e) {
        // The run was started; the sweep waits for its next turn.
        std::fprintf(stderr, "tiletray-server: sweeping expired runs failed: %s\n", e.what());
    }
}

// Nothing is written before FinishTicket. A run refused by an earlier check leaves its ticket
// open, and the player may send it again until it expires.
Response Service::FinishRun(const Request& r, std::string_view id) {
    const auto player = Authorize(r);
    if (!player)
        return Error(401, "unauthorized", "a valid Authorization: Bearer token is needed");
    const Millis now = clock_();
    if (const int wait = byPlayer_.Take(*player, now); wait > 0)
        return Limited(wait);
    // A run of another player gets the same answer as one that does not exist, so the reply does
    // not reveal which ids are in use.
    const auto ticket = IsId(id, "r_", 32) ? store_.FindTicket(id) : std::nullopt;
    if (!ticket || ticket->player != *player)
        return Error(404, "not_found", "there is no such run of this player");
    // Zero means not finished yet. This comes before the expiry check, so a finished run reads as
    // used even after its time is over.
    if (ticket->finished != 0)
        return Error(409, "run_used", "this run was finished before");
    if (ticket->expires <= now)
        return Error(410, "run_expired", "this run's time to be finished has run out");

    const auto body = ParseBody(r.body);
    // The types are settled here and in the loop below, because the later `at` and `get` calls
    // throw on a missing key or a wrong type, and that would come out as 500 instead of 400.
    if (!body || !body->is_object() || !body->contains("name") || !body->at("name").is_string() ||
        !body->contains("score") || !body->at("score").is_number_integer() ||
        !body->contains("levels") || !body->at("levels").is_array())
        return Error(400, "bad_request",
                     "the body must hold a name, a whole-number score and the levels played");
    const json& played = body->at("levels");
    for (const json& level : played) {
        if (!level.is_object() || !level.contains("hash") || !level.at("hash").is_string() ||
            !level.contains("run") || !level.at("run").is_string())
            return Error(400, "bad_request", "each level needs its hash and its run text");
    }
    const auto name = CheckName(body->at("name").get<std::string>());
    if (!name)
        return Refused("bad_name",
                       "a name is 1 to 16 printable characters once the spaces around it go");
    const bool ranked = ticket->kind == "rank";
    DailyChoice daily;
    if (!ranked) {
        // The date follows the first six characters of the board name.
        const auto day = ParseDate(std::string_view(ticket->board).substr(6));
        // The 0 only gives the call a value; a date that did not parse is turned down on the next
        // line. The ticket does not hold the level, so the catalogue must make the same choice for
        // a day here as it did in StartRun.
        daily = levels_.Daily(day.value_or(0));
        if (!day || !daily.level)
            return Error(500, "internal", "the run's daily challenge is unknown");
    }
    // A ranked run may stop early but not skip: entry i is compared with ranked level i, so what
    // is sent must be a leading part of the list.
    const size_t count = ranked ? levels_.Rank().size() : 1;
    if (played.empty() || played.size() > count)
        return Refused("bad_run", ranked ? "a ranked run has 1 to " + std::to_string(count) +
                                               " levels, in order"
                                         : "a daily run has one level");

    std::vector<rules::PlayedLevel> levels;
    for (size_t i = 0; i < played.size(); ++i) {
        const LevelFile& expected = ranked ? levels_.Rank()[i] : *daily.level;
        // Compared before the run is parsed, since moves made on a different copy of the level
        // would be judged against the wrong pile.
        if (played[i].at("hash").get<std::string>() != expected.hash)
            return Refused("level_hash",
                           "level " + std::to_string(i) + " was not played on the server's copy",
                           int(i));
        rules::ParsedRun parsed = rules::ParseRun(played[i].at("run").get<std::string>());
        if (!parsed.run)
            return Refused("bad_run", "level " + std::to_string(i) + ": " + parsed.error, int(i));
        // The pile is passed by address and stays in the catalogue; only the parsed run is moved
        // in.
        levels.push_back({&expected.pile, std::move(*parsed.run)});
    }
    // The seed comes from the ticket and not from the request, so a client cannot pick one that
    // suits it.
    const auto seed = rules::Seed::Parse(ticket->seed);
    if (!seed)
        return Error(500, "internal", "the run's seed is unreadable");
    const rules::RunCheck check =
        ranked ? rules::CheckRankedRun(levels, *seed, int(count))
               : rules::CheckDailyRun(levels[0], *seed, daily.number, daily.level->kinds);
    // There is no default case: a fault added to the enum needs a case here, or its run would go
    // on as accepted.
    switch (check.fault) {
        case rules::RunFault::None:
            break;
        case rules::RunFault::Setup:
            return Refused("setup_mismatch", check.reason, check.level);
        case rules::RunFault::Refused:
            return Refused(check.why == rules::Refusal::TooFast ? "too_fast" : "illegal_move",
                           check.reason, check.level, check.move);
        case rules::RunFault::NotEnded:
            return Refused("not_ended", check.reason, check.level);
        case rules::RunFault::NoLevels:
        case rules::RunFault::Unplayable:
        case rules::RunFault::EndedEarly:
            return Refused("bad_run", check.reason, check.level);
    }
    // The client's score is only compared. It shows when client and server disagree on the rules,
    // and the computed one is what gets stored.
    if (body->at("score") != check.score)
        return Refused("score_mismatch", "the run scores " + std::to_string(check.score) +
                                             ", not " + body->at("score").dump());

    const std::string board = ranked ? "rank" : ticket->board;
    // The week is that of the finish, not of the start. A ranked run counts on this board and on
    // "rank", a daily run only on its own day's board.
    const std::string week = WeekBoard(now);
    std::vector<Submission> submissions = {{board, *name, check.score}};
    if (ranked)
        submissions.push_back({week, *name, check.score});
    // The ticket is judged again here because two requests for the same run can both pass the
    // checks above. Using it up and submitting the scores is one call, so the store can do both
    // together or not at all.
    switch (store_.FinishTicket(ticket->id, *player, now, submissions)) {
        case FinishStatus::Done:
            break;
        case FinishStatus::Unknown:
            return Error(404, "not_found", "there is no such run of this player");
        case FinishStatus::Used:
            return Error(409, "run_used", "this run was finished before");
        case FinishStatus::Expired:
            return Error(410, "run_expired", "this run's time to be finished has run out");
    }
    // Read after the write and in separate calls, so other players' finishes may fall in between.
    // A rank of 0 means no entry was found.
    const auto mine = store_.Find(board, *player);
    json answer = {{"board", board},
                   {"score", check.score},
                   {"rank", mine ? mine->rank : 0},
                   {"players", store_.Players(board)}};
    if (ranked) {
        const auto weekly = store_.Find(week, *player);
        answer["week"] = {{"board", week}, {"rank", weekly ? weekly->rank : 0}};
    }
    return Json(200, answer);
}

Response Service::Board(const Request&, std::string_view name, std::string_view query) {
    // The resolved name, not the requested text, serves for the lookups and goes into the answer.
    const auto board = ResolveBoard(name, clock_());
    if (!board)
        return Error(404, "not_found", "no such board");
    // Shared by both lookups. A broken escape yields no value, and without this flag it would pass
    // for a parameter that was not given.
    bool bad = false;
    int limit = kMaxLimit;
    if (const auto text = QueryValue(query, "limit", bad)) {
        const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), limit);
        // The number must use up the whole text: "20x" parses as 20 but stops before the x and is
        // refused, as is a value too large for an int.
        if (ec != std::errc() || end != text->data() + text->size() || limit < 1 ||
            limit > kMaxLimit)
            return Error(400, "bad_request", "limit is a whole number from 1 to 100");
    }
    const auto around = QueryValue(query, "around", bad);
    if (bad || (around && !IsId(*around, "p_", 32)))
        return Error(400, "bad_request", "around names a player: p_ and 32 hex digits");
    json top = json::array();
    for (const Row& row : store_.Top(*board, limit))
        top.push_back(RowJson(row, false));
    json near = json::array();
    if (around) {
        // Marks the row of the player asked about. Without `around` the list stays empty but is
        // still part of the answer.
        for (const Row& row : store_.Around(*board, *around, kAroundEach))
            near.push_back(RowJson(row, row.entry.player == *around));
    }
    return Json(
        200,
        {{"board", *board}, {"players", store_.Players(*board)}, {"top", top}, {"around", near}});
}

// Shows the level and seed that a daily run started now would get, without a token and without
// making a ticket.
Response Service::Daily() {
    const DailyChoice daily = levels_.Daily(DayOf(clock_()));
    if (!daily.level)
        return Error(500, "internal", "there is no daily challenge");
    return Json(200, {{"date", daily.date},
                      {"board", DailyBoard(daily.day)},
                      {"mode", "adventure"},
                      {"number", daily.number},
                      {"level", daily.level->name},
                      {"hash", daily.level->hash},
                      {"kinds", daily.level->kinds},
                      {"seed", daily.seed.ToText()}});
}

// Reading the schema version puts the store to the test. Its error is caught here so that the
// answer is 503 with the store's kind, not the general 500 from Handle.
Response Service::Health() {
    try {
        return Json(200,
                    {{"ok", true}, {"store", store_.Kind()}, {"version", store_.SchemaVersion()}});
    } catch (const StoreError&) {
        return Json(503, {{"ok", false}, {"store", store_.Kind()}});
    }
}

}  // namespace server
