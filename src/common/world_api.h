#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/random.h"

// The world leaderboard's messages: what the server answers, read into plain values, and what
// the game sends and keeps. Every reader returns nothing for a text that is not what it expects.
namespace game::world {

// A run the server started for the player: its id and the seed it chose.
struct Ticket {
    std::string run;
    rules::Seed seed;
    // Unix seconds.
    int64_t expires = 0;
    // The day of a daily challenge's ticket (YYYY-MM-DD), empty for a ranked one.
    std::string date;
    bool operator==(const Ticket&) const = default;
};

// Today's daily challenge.
struct Daily {
    std::string date;
    std::string board;
    std::string mode;
    int number = 0;
    std::string level;
    std::string hash;
    int kinds = 0;
    rules::Seed seed;
    bool operator==(const Daily&) const = default;
};

struct Row {
    int rank = 0;
    std::string name;
    int score = 0;
    std::string player;
    bool me = false;
};

struct Board {
    std::string name;
    int players = 0;
    std::vector<Row> top;
    std::vector<Row> around;
};

// One level of a finished run: the level file's fingerprint and the run as text.
struct LevelRun {
    std::string hash;
    std::string run;
    bool operator==(const LevelRun&) const = default;
};

// A ranked or daily run being played with a ticket: it spans the scene loads of its levels.
struct RunInPlay {
    // "rank" or "daily".
    std::string board;
    std::string run;
    rules::Seed seed;
    // Played so far, in order.
    std::vector<LevelRun> levels;
    // A level of it could not be recorded: the server could not replay it, so it is not sent.
    bool broken = false;
    // The daily challenge's level: its number, kinds and fingerprint.
    int number = 0;
    int kinds = 0;
    std::string hash;
    bool operator==(const RunInPlay&) const = default;
};

// A finished run waiting to be sent: its id and the finish request's body.
struct Finished {
    std::string run;
    std::string board;
    std::string body;
};

// "2026-12-26T07:00:00Z" (fractions of a second and "+00:00" allowed) as Unix seconds.
std::optional<int64_t> ParseTime(std::string_view text);
// The UTC day of a Unix time, YYYY-MM-DD.
std::string UtcDate(int64_t unixSeconds);

// POST /v1/players: {"player", "token"}.
struct Credentials {
    std::string player;
    std::string token;
};
std::optional<Credentials> ParseCredentials(std::string_view json);

// POST /v1/runs/start: {"run", "seed", "expires", "levels"}.
std::optional<Ticket> ParseTicketAnswer(std::string_view json);
// GET /v1/daily.
std::optional<Daily> ParseDaily(std::string_view json);
// GET /v1/boards/{board}.
std::optional<Board> ParseBoard(std::string_view json);
// The "error", "reason" and "why" of an error answer, as one line for the log.
std::string DescribeError(int status, std::string_view body);

// The body of POST /v1/runs/{id}/finish.
std::string FinishBody(const std::string& name, int score, const std::vector<LevelRun>& levels);

// What the game keeps of a ticket and of the daily challenge, and reads back.
std::string StoreTicket(const Ticket& ticket);
std::optional<Ticket> LoadTicket(std::string_view text);
std::string StoreDaily(const Daily& daily);
std::optional<Daily> LoadDaily(std::string_view text);
std::string StoreRun(const RunInPlay& run);
std::optional<RunInPlay> LoadRun(std::string_view text);
std::string StoreFinished(const Finished& finished);
std::optional<Finished> LoadFinished(std::string_view text);

}  // namespace game::world
