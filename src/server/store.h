#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace server {

// Milliseconds since the Unix epoch, UTC. Every time the store keeps is one of these, read from
// the service's clock (never the database's), so every store gives the same answers.
using Millis = int64_t;

// A ranked or daily run the server handed out: its seed, and until when it may be finished.
struct Ticket {
    std::string id;      // "r_<32 hex>"
    std::string player;  // "p_<32 hex>"
    // The board family the run was started for ("rank" or "daily") and the exact board it
    // counts on when that is fixed at the start ("daily-YYYY-MM-DD"; empty for "rank").
    std::string kind;
    std::string board;
    std::string seed;  // 64 hex digits, as rules::Seed::ToText writes
    Millis created = 0;
    Millis expires = 0;
    Millis finished = 0;  // 0 while not finished
    bool operator==(const Ticket&) const = default;
};

// One player's best on one board.
struct Entry {
    std::string player;
    std::string name;
    int64_t score = 0;
    Millis at = 0;  // when that score was first reached: the earlier of two equal scores is better
    bool operator==(const Entry&) const = default;
};

struct Row {
    int64_t rank = 0;  // 1 + the number of entries strictly better
    Entry entry;
    bool operator==(const Row&) const = default;
};

// A score a finished run puts on one board.
struct Submission {
    std::string board;  // the exact board: "rank", "rank-week-2026-12-21", "daily-2026-12-24"
    std::string name;
    int64_t score = 0;
};

enum class FinishStatus {
    Done,     // the ticket is now finished and every submission was applied
    Unknown,  // no such ticket, or it belongs to another player
    Expired,  // its time ran out
    Used,     // it was finished before
};

// What a store throws when its database fails (unreachable, busy past its timeout, full): the
// request cannot be answered now, which is not an answer about the request.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where players, tickets and boards live. Entries are ordered by score (higher first), then by
// `at` (earlier first), then by player id, so every entry has a distinct rank and every store
// orders the same entries the same way. Every method may be called from any thread at the same
// time; a store holds nothing that another process sharing its database would not see.
class Store {
public:
    virtual ~Store() = default;

    // "sqlite" or "postgresql", as the health check reports it.
    virtual std::string Kind() const = 0;
    // The newest migration applied.
    virtual int SchemaVersion() = 0;

    // False when the id or the token hash is taken already.
    virtual bool CreatePlayer(std::string_view id, std::string_view tokenHash, Millis now) = 0;
    // The player whose token hashes to `tokenHash`.
    virtual std::optional<std::string> PlayerByTokenHash(std::string_view tokenHash) = 0;

    // False when the id is taken already.
    virtual bool CreateTicket(const Ticket& ticket) = 0;
    virtual std::optional<Ticket> FindTicket(std::string_view id) = 0;
    // In one transaction: marks the player's ticket finished at `now` when it is neither finished
    // nor expired (expires <= now), and keeps each submission on its board when it beats the
    // player's entry there (a higher score; an equal one keeps the earlier entry). Nothing is
    // written unless the status is Done.
    virtual FinishStatus FinishTicket(std::string_view id, std::string_view player, Millis now,
                                      std::span<const Submission> submissions) = 0;
    // Deletes up to `most` tickets that expired before `expiredBefore`, finished or not, oldest
    // first; how many went.
    virtual int64_t DropTickets(Millis expiredBefore, int most) = 0;

    // The best `limit` entries, best first.
    virtual std::vector<Row> Top(std::string_view board, int limit) = 0;
    // The player's entry with its rank.
    virtual std::optional<Row> Find(std::string_view board, std::string_view player) = 0;
    // Up to `each` entries above the player's, the player's own and up to `each` below, best
    // first; empty when the player has no entry on the board.
    virtual std::vector<Row> Around(std::string_view board, std::string_view player, int each) = 0;
    // 1 + the number of entries strictly better than an entry (score, at, player) would be.
    virtual int64_t RankOf(std::string_view board, int64_t score, Millis at,
                           std::string_view player) = 0;
    // How many players have an entry on the board.
    virtual int64_t Players(std::string_view board) = 0;
};

// Opens (creating when needed, and migrating to the newest schema) the store a `--db` value
// names: "sqlite:PATH" or "postgresql://...". Nothing, with `error` set, when it cannot.
// `connections` is how many threads will use it at once.
std::unique_ptr<Store> OpenStore(std::string_view url, int connections, std::string& error);

}  // namespace server
