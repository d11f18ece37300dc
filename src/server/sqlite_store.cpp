/*
 * Keeps players, run tickets and board entries in SQLite behind a fixed pool of connections. Open
 * fills the pool and brings the schema up to date on the first connection; afterwards a method
 * takes a Lease, opens a Transaction when several statements must agree, and runs Query objects,
 * which are destroyed in the reverse order. Scores enter through FinishTicket, which marks the
 * ticket and lets KeepBest update entries, boards, score_counts and score_buckets in one
 * transaction. Rank relies on those counts, so code that changes an entry's score must change them
 * too.
 */
#include "server/sqlite_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <unordered_map>

namespace server {
namespace {

// How long a statement waits for a lock held by another connection before it fails as busy: 5
// seconds.
constexpr int kBusyMillis = 5000;

// `sql` may hold several statements. Versions must rise through the array, because Open takes the
// last element's version as the latest.
struct Migration {
    int version;
    const char* sql;
};

// Each step of the schema, applied in order at start-up and recorded in schema_migrations.
// A step is never edited once released: a new one is added.
const Migration kMigrations[] = {
    {1, R"sql(
CREATE TABLE players (
    id TEXT PRIMARY KEY,
    token_hash TEXT NOT NULL UNIQUE,
    created INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TABLE tickets (
    id TEXT PRIMARY KEY,
    player TEXT NOT NULL,
    kind TEXT NOT NULL,
    board TEXT NOT NULL,
    seed TEXT NOT NULL,
    created INTEGER NOT NULL,
    expires INTEGER NOT NULL,
    finished INTEGER NOT NULL DEFAULT 0
) WITHOUT ROWID;
CREATE TABLE boards (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE,
    players INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE entries (
    board INTEGER NOT NULL,
    player TEXT NOT NULL,
    name TEXT NOT NULL,
    score INTEGER NOT NULL,
    neg_score INTEGER NOT NULL,
    at INTEGER NOT NULL,
    PRIMARY KEY (board, player)
) WITHOUT ROWID;
CREATE INDEX entries_order ON entries (board, neg_score, at, player);
CREATE TABLE score_buckets (
    board INTEGER NOT NULL,
    bucket INTEGER NOT NULL,
    players INTEGER NOT NULL,
    PRIMARY KEY (board, bucket)
) WITHOUT ROWID;
CREATE TABLE score_counts (
    board INTEGER NOT NULL,
    score INTEGER NOT NULL,
    players INTEGER NOT NULL,
    PRIMARY KEY (board, score)
) WITHOUT ROWID;
)sql"},
    // Expired tickets are swept out.
    {2, R"sql(
CREATE INDEX tickets_expires ON tickets (expires);
)sql"},
};

// The right shift rounds down for negative scores too, so buckets stay contiguous: with 4 bits, 0
// to 15 fall in bucket 0 and -1 in bucket -1. Bucket numbers are stored in score_buckets, so a
// change of kScoreBucketBits needs a migration that rebuilds that table.
int64_t BucketOf(int64_t score) {
    return score >> kScoreBucketBits;
}

}  // namespace

// Owns one database handle and the statements prepared on it. It has no lock of its own; a Lease
// keeps it to one user at a time.
class SqliteStore::Connection {
public:
    explicit Connection(sqlite3* db) : db(db) {}
    ~Connection() {
        // Statements go before the handle: sqlite3_close_v2 keeps a database open for as long as
        // it has unfinalized statements.
        for (auto& [sql, statement] : statements_)
            sqlite3_finalize(statement);
        sqlite3_close_v2(db);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Reads the handle's latest error, so call it straight after the call that failed.
    [[noreturn]] void Fail(const char* what) const {
        throw StoreError(std::string("sqlite: ") + what + ": " + sqlite3_errmsg(db));
    }

    // Prepared once per connection; `sql` is a literal, so its address names it.
    sqlite3_stmt* Prepare(const char* sql) {
        auto it = statements_.find(sql);
        if (it != statements_.end())
            return it->second;
        sqlite3_stmt* statement = nullptr;
        // Only the first statement in `sql` is compiled, so a script of several has to go through
        // sqlite3_exec. A failure throws before anything is cached.
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
            SQLITE_OK)
            Fail("prepare");
        statements_.emplace(sql, statement);
        return statement;
    }

    sqlite3* db;

private:
    // Keyed by pointer, not by text: a string built at run time must not be passed to Prepare, as
    // its address may later hold other SQL.
    std::unordered_map<const char*, sqlite3_stmt*> statements_;
};

namespace {

using Connection = SqliteStore::Connection;

// One use of a prepared statement: values bound in order, rows read, reset at the end.
class Query {
public:
    // Two live Query objects with the same literal on one connection would share one statement and
    // disturb each other's rows, so let the first end before making the second.
    Query(Connection& c, const char* sql) : c_(c), s_(c.Prepare(sql)) {}
    ~Query() {
        // The reset ends the statement's read even if rows are left, so it does not hold an old
        // snapshot open; clearing the bindings keeps this use's values out of the next.
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Query& Bind(int64_t value) {
        // SQLite numbers parameters from 1, hence the increment before use. The order of the Bind
        // calls must follow the order of the question marks.
        if (sqlite3_bind_int64(s_, ++bound_, value) != SQLITE_OK)
            c_.Fail("bind");
        return *this;
    }
    Query& Bind(std::string_view text) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the view need not outlive this call.
        if (sqlite3_bind_text(s_, ++bound_, text.data(), int(text.size()), SQLITE_TRANSIENT) !=
            SQLITE_OK)
            c_.Fail("bind");
        return *this;
    }
    // True while there is a row.
    bool Next() {
        const int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        c_.Fail("step");
    }
    void Run() {
        while (Next()) {
        }
    }
    int64_t Int(int column) const { return sqlite3_column_int64(s_, column); }
    std::string Text(int column) const {
        // The text is fetched before its length, because sqlite3_column_text may convert the value
        // and sqlite3_column_bytes then gives the size of the converted form. A NULL column
        // becomes an empty string.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s_, column));
        return text ? std::string(text, size_t(sqlite3_column_bytes(s_, column))) : std::string();
    }
    // The one value of a one-row query.
    int64_t OneInt() { return Next() ? Int(0) : 0; }

private:
    Connection& c_;
    sqlite3_stmt* s_;
    int bound_ = 0;
};

// Rolled back unless committed. A write takes the database's write lock at once, so two
// writers never both read and then both try to upgrade.
class Transaction {
public:
    // A read transaction makes its SELECTs see one snapshot, so an entry and the counts used to
    // rank it agree. Declare it after the Lease, so that a rollback runs before the connection
    // returns to the pool.
    Transaction(Connection& c, bool write) : c_(c) {
        Query(c, write ? "BEGIN IMMEDIATE" : "BEGIN").Run();
    }
    ~Transaction() {
        // Uses sqlite3_exec and ignores its result because a destructor that runs during an
        // exception must not throw.
        if (!done_)
            sqlite3_exec(c_.db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void Commit() {
        // If COMMIT throws, done_ stays false and the destructor rolls back.
        Query(c_, "COMMIT").Run();
        done_ = true;
    }

private:
    Connection& c_;
    bool done_ = false;
};

std::optional<int64_t> BoardId(Connection& c, std::string_view name) {
    Query q(c, "SELECT id FROM boards WHERE name = ?");
    q.Bind(name);
    if (!q.Next())
        return std::nullopt;
    return q.Int(0);
}

// Call it inside a write transaction: no other writer can then add the same name between the
// lookup and the insert.
int64_t EnsureBoard(Connection& c, std::string_view name) {
    if (auto id = BoardId(c, name))
        return *id;
    Query(c, "INSERT INTO boards (name, players) VALUES (?, 0)").Bind(name).Run();
    return sqlite3_last_insert_rowid(c.db);
}

// One more or one fewer entry at `score`, in both the exact and the bucket counts.
void Count(Connection& c, int64_t board, int64_t score, int64_t delta) {
    Query(c,
          "INSERT INTO score_counts (board, score, players) VALUES (?, ?, ?) "
          "ON CONFLICT (board, score) DO UPDATE SET players = players + excluded.players")
        .Bind(board)
        .Bind(score)
        .Bind(delta)
        .Run();
    Query(c,
          "INSERT INTO score_buckets (board, bucket, players) VALUES (?, ?, ?) "
          "ON CONFLICT (board, bucket) DO UPDATE SET players = players + excluded.players")
        .Bind(board)
        .Bind(BucketOf(score))
        .Bind(delta)
        .Run();
    // Rows that fall to zero are removed, so the tables hold only scores and buckets in use and
    // the sums in Rank stay short.
    if (delta < 0) {
        Query(c, "DELETE FROM score_counts WHERE board = ? AND score = ? AND players <= 0")
            .Bind(board)
            .Bind(score)
            .Run();
        Query(c, "DELETE FROM score_buckets WHERE board = ? AND bucket = ? AND players <= 0")
            .Bind(board)
            .Bind(BucketOf(score))
            .Run();
    }
}

// Keeps one entry per player and board. With 120 stored, a new 120 changes nothing, not even the
// name or time, so the earlier time still wins ties; a 150 overwrites the row, takes one from the
// count at 120 and adds one at 150. Needs the caller's write transaction, since the tables must
// change together.
void KeepBest(Connection& c, int64_t board, std::string_view player, const Submission& s,
              Millis now) {
    Query old(c, "SELECT score FROM entries WHERE board = ? AND player = ?");
    old.Bind(board).Bind(player);
    if (old.Next()) {
        const int64_t before = old.Int(0);
        if (s.score <= before)
            return;
        // neg_score must always be the negated score: it lets one ascending index order entries by
        // highest score, then earliest time, then player id.
        Query(c,
              "UPDATE entries SET name = ?, score = ?, neg_score = ?, at = ? "
              "WHERE board = ? AND player = ?")
            .Bind(s.name)
            .Bind(s.score)
            .Bind(-s.score)
            .Bind(now)
            .Bind(board)
            .Bind(player)
            .Run();
        Count(c, board, before, -1);
        Count(c, board, s.score, 1);
        return;
    }
    Query(c,
          "INSERT INTO entries (board, player, name, score, neg_score, at) "
          "VALUES (?, ?, ?, ?, ?, ?)")
        .Bind(board)
        .Bind(player)
        .Bind(s.name)
        .Bind(s.score)
        .Bind(-s.score)
        .Bind(now)
        .Run();
    // Only a player's first entry on a board raises this counter; an improved score leaves it
    // alone.
    Query(c, "UPDATE boards SET players = players + 1 WHERE id = ?").Bind(board).Run();
    Count(c, board, s.score, 1);
}

// 1 + the entries better than (score, at, player): the buckets above, the exact scores above
// within its bucket, and the equal scores reached earlier (or by a lower player id at the same
// moment). Each is a short range of an index, however many entries the board holds.
int64_t Rank(Connection& c, int64_t board, int64_t score, Millis at, std::string_view player) {
    // With 4 bucket bits, a score of 37 is in bucket 2, which spans 32 to 47. The first sum takes
    // buckets 3 and up, the second the scores 38 to 47, the last the earlier entries at 37. If
    // these give 3, 2 and 1, the rank is 7.
    const int64_t bucket = BucketOf(score);
    const int64_t above =
        Query(c,
              "SELECT coalesce(sum(players), 0) FROM score_buckets WHERE board = ? AND bucket > ?")
            .Bind(board)
            .Bind(bucket)
            .OneInt();
    const int64_t inBucket = Query(c,
                                   "SELECT coalesce(sum(players), 0) FROM score_counts "
                                   "WHERE board = ? AND score > ? AND score < ?")
                                 .Bind(board)
                                 .Bind(score)
                                 .Bind((bucket + 1) * (int64_t(1) << kScoreBucketBits))
                                 .OneInt();
    // The comparison is strict, so an entry being ranked by its own score, time and player does
    // not count itself.
    const int64_t ties = Query(c,
                               "SELECT count(*) FROM entries "
                               "WHERE board = ? AND neg_score = ? AND (at, player) < (?, ?)")
                             .Bind(board)
                             .Bind(-score)
                             .Bind(at)
                             .Bind(player)
                             .OneInt();
    return 1 + above + inBucket + ties;
}

// Expects player, name, score and time in columns 0 to 3; each SELECT that feeds it must keep that
// order.
Entry ReadEntry(const Query& q) {
    return {q.Text(0), q.Text(1), q.Int(2), q.Int(3)};
}

// Run it inside a transaction: the entry and the counts behind its rank come from separate
// statements, and a write between them could make the rank wrong.
std::optional<Row> FindIn(Connection& c, int64_t board, std::string_view player) {
    Query q(c, "SELECT player, name, score, at FROM entries WHERE board = ? AND player = ?");
    q.Bind(board).Bind(player);
    if (!q.Next())
        return std::nullopt;
    Row row{0, ReadEntry(q)};
    row.rank = Rank(c, board, row.entry.score, row.entry.at, row.entry.player);
    return row;
}

}  // namespace

// Returns null and sets `error` when a StoreError stops the set-up; connections opened so far are
// closed with the store. A directory that cannot be created is not reported here but shows up when
// the database fails to open.
std::unique_ptr<SqliteStore> SqliteStore::Open(const std::string& path, int connections,
                                               std::string& error) {
    std::unique_ptr<SqliteStore> store(new SqliteStore());
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(parent, ec);
    }
    try {
        for (int i = 0; i < std::max(connections, 1); ++i) {
            sqlite3* db = nullptr;
            // SQLITE_OPEN_NOMUTEX turns off SQLite's own lock on the connection, so two threads
            // must never use one at once. Lease ensures that.
            const int rc = sqlite3_open_v2(
                path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                nullptr);
            // Takes the handle before `rc` is checked, because SQLite can return one even when
            // opening fails: it carries the error message and still has to be closed.
            auto connection = std::make_unique<Connection>(db);
            if (rc != SQLITE_OK)
                connection->Fail(("cannot open " + path).c_str());
            sqlite3_busy_timeout(db, kBusyMillis);
            sqlite3_extended_result_codes(db, 1);
            {
                Query mode(*connection, "PRAGMA journal_mode = WAL");
                if (!mode.Next() || mode.Text(0) != "wal")
                    throw StoreError("sqlite: " + path + " cannot be put in WAL mode");
            }
            // A crash of the process loses nothing; a power cut may lose the last commits.
            Query(*connection, "PRAGMA synchronous = NORMAL").Run();
            // The first connection migrates before the others are opened, so they start on the
            // finished schema.
            if (i == 0) {
                Connection& c = *connection;
                Query(c,
                      "CREATE TABLE IF NOT EXISTS schema_migrations "
                      "(version INTEGER PRIMARY KEY, applied INTEGER NOT NULL)")
                    .Run();
                // The write lock is taken before the version is read: if two processes start
                // together, the second waits, then sees the steps already recorded. One
                // transaction covers all steps, so a failed step leaves the schema as it was.
                Transaction t(c, true);
                const int64_t current =
                    Query(c, "SELECT coalesce(max(version), 0) FROM schema_migrations").OneInt();
                const int latest = std::end(kMigrations)[-1].version;
                if (current > latest)
                    throw StoreError("sqlite: " + path + " has schema version " +
                                     std::to_string(current) + ", newer than this server's " +
                                     std::to_string(latest));
                // A new database is at version 0 and gets steps 1 and 2; one at version 1 gets
                // only step 2.
                for (const Migration& m : kMigrations) {
                    if (m.version <= current)
                        continue;
                    char* message = nullptr;
                    if (sqlite3_exec(c.db, m.sql, nullptr, nullptr, &message) != SQLITE_OK) {
                        // Copied first, since the message belongs to SQLite and is freed before
                        // the throw.
                        const std::string what = message ? message : "unknown";
                        sqlite3_free(message);
                        throw StoreError("sqlite: migration " + std::to_string(m.version) +
                                         " failed: " + what);
                    }
                    const auto applied = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch());
                    Query(c, "INSERT INTO schema_migrations (version, applied) VALUES (?, ?)")
                        .Bind(m.version)
                        .Bind(int64_t(applied.count()))
                        .Run();
                }
                t.Commit();
            }
            // idle_ borrows the pointer and connections_ owns the object. The pointer has to be
            // taken before the move empties `connection`.
            store->idle_.push_back(connection.get());
            store->connections_.push_back(std::move(connection));
        }
    } catch (const StoreError& e) {
        error = e.what();
        return nullptr;
    }
    return store;
}

SqliteStore::~SqliteStore() = default;

// Blocks until a connection is idle. A method holding a Lease must not call another that takes
// one: with a pool of one it would wait for itself forever.
SqliteStore::Lease::Lease(SqliteStore& store) : store_(store) {
    std::unique_lock lock(store.mutex_);
    store.returned_.wait(lock, [&] { return !store.idle_.empty(); });
    connection_ = store.idle_.back();
    store.idle_.pop_back();
}

SqliteStore::Lease::~Lease() {
    {
        std::lock_guard lock(store_.mutex_);
        store_.idle_.push_back(connection_);
    }
    // Notified after the lock is released, so the woken thread can take it at once. One connection
    // came back, so one waiter is enough.
    store_.returned_.notify_one();
}

int SqliteStore::SchemaVersion() {
    Lease c(*this);
    return int(Query(*c, "SELECT coalesce(max(version), 0) FROM schema_migrations").OneInt());
}

// False when the id or the token hash is already taken; the existing player is left as it was.
bool SqliteStore::CreatePlayer(std::string_view id, std::string_view tokenHash, Millis now) {
    Lease c(*this);
    Query q(*c,
            "INSERT INTO players (id, token_hash, created) VALUES (?, ?, ?) "
            "ON CONFLICT DO NOTHING");
    q.Bind(id).Bind(tokenHash).Bind(now).Run();
    return sqlite3_changes(c->db) == 1;
}

std::optional<std::string> SqliteStore::PlayerByTokenHash(std::string_view tokenHash) {
    Lease c(*this);
    Query q(*c, "SELECT id FROM players WHERE token_hash = ?");
    q.Bind(tokenHash);
    if (!q.Next())
        return std::nullopt;
    return q.Text(0);
}

// False when the id is already in use, and the stored ticket is not overwritten.
bool SqliteStore::CreateTicket(const Ticket& t) {
    Lease c(*this);
    Query q(*c,
            "INSERT INTO tickets (id, player, kind, board, seed, created, expires, finished) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING");
    q.Bind(t.id)
        .Bind(t.player)
        .Bind(t.kind)
        .Bind(t.board)
        .Bind(t.seed)
        .Bind(t.created)
        .Bind(t.expires)
        .Bind(t.finished)
        .Run();
    return sqlite3_changes(c->db) == 1;
}

// Finished and expired tickets are returned too, until they are dropped; the caller has to look at
// those fields.
std::optional<Ticket> SqliteStore::FindTicket(std::string_view id) {
    Lease c(*this);
    Query q(*c,
            "SELECT id, player, kind, board, seed, created, expires, finished FROM tickets "
            "WHERE id = ?");
    q.Bind(id);
    if (!q.Next())
        return std::nullopt;
    return Ticket{q.Text(0), q.Text(1), q.Text(2), q.Text(3),
                  q.Text(4), q.Int(5),  q.Int(6),  q.Int(7)};
}

// Removes the tickets that expired longest ago first and returns how many went. With 12000 due and
// `most` at 5000, successive calls drop 5000, 5000 and 2000.
int64_t SqliteStore::DropTickets(Millis expiredBefore, int most) {
    Lease c(*this);
    Query q(*c,
            "DELETE FROM tickets WHERE id IN "
            "(SELECT id FROM tickets WHERE expires < ? ORDER BY expires LIMIT ?)");
    q.Bind(expiredBefore).Bind(int64_t(most)).Run();
    return sqlite3_changes(c->db);
}

// Taking the write lock before reading the ticket means that of two finishes for one id, the
// second sees the first's mark and gets Used. Another player's ticket answers Unknown, just like a
// missing one. A ticket both finished and expired is Used, and one whose expiry equals `now` is
// already Expired.
FinishStatus SqliteStore::FinishTicket(std::string_view id, std::string_view player, Millis now,
                                       std::span<const Submission> submissions) {
    Lease c(*this);
    Transaction t(*c, true);
    {
        Query q(*c, "SELECT player, expires, finished FROM tickets WHERE id = ?");
        q.Bind(id);
        if (!q.Next() || q.Text(0) != player)
            return FinishStatus::Unknown;
        if (q.Int(2) != 0)
            return FinishStatus::Used;
        if (q.Int(1) <= now)
            return FinishStatus::Expired;
    }
    // The mark and the scores commit together: if a submission throws, the mark is rolled back and
    // the ticket can be finished again. `now` must not be 0, which stands for unfinished.
    Query(*c, "UPDATE tickets SET finished = ? WHERE id = ?").Bind(now).Bind(id).Run();
    for (const Submission& s : submissions)
        KeepBest(*c, EnsureBoard(*c, s.board), player, s, now);
    t.Commit();
    return FinishStatus::Done;
}

std::vector<Row> SqliteStore::Top(std::string_view board, int limit) {
    Lease c(*this);
    std::vector<Row> rows;
    const auto id = BoardId(*c, board);
    // SQLite reads a negative LIMIT as no limit, so such values are stopped here.
    if (!id || limit <= 0)
        return rows;
    Query q(*c,
            "SELECT player, name, score, at FROM entries WHERE board = ? "
            "ORDER BY neg_score, at, player LIMIT ?");
    q.Bind(*id).Bind(limit);
    // Rows arrive in rank order from the top, so a row's position gives its rank without a call to
    // Rank.
    while (q.Next())
        rows.push_back({int64_t(rows.size()) + 1, ReadEntry(q)});
    return rows;
}

std::optional<Row> SqliteStore::Find(std::string_view board, std::string_view player) {
    Lease c(*this);
    Transaction t(*c, false);
    const auto id = BoardId(*c, board);
    if (!id)
        return std::nullopt;
    return FindIn(*c, *id, player);
}

// Up to `each` neighbours on either side of the player, best first; empty if the board or player
// is unknown. For rank 7 and `each` 2, the first query yields 6 then 5, reversed to 5, 6; then
// come 7 itself and 8, 9.
std::vector<Row> SqliteStore::Around(std::string_view board, std::string_view player, int each) {
    Lease c(*this);
    Transaction t(*c, false);
    std::vector<Row> rows;
    const auto id = BoardId(*c, board);
    if (!id)
        return rows;
    const std::optional<Row> me = FindIn(*c, *id, player);
    if (!me)
        return rows;
    const Entry& e = me->entry;
    {
        // Descending order makes LIMIT keep the nearest better entries; ascending order would
        // return the top of the board.
        Query q(*c,
                "SELECT player, name, score, at FROM entries "
                "WHERE board = ? AND (neg_score, at, player) < (?, ?, ?) "
                "ORDER BY neg_score DESC, at DESC, player DESC LIMIT ?");
        q.Bind(*id).Bind(-e.score).Bind(e.at).Bind(e.player).Bind(std::max(each, 0));
        while (q.Next())
            rows.push_back({me->rank - int64_t(rows.size()) - 1, ReadEntry(q)});
        std::reverse(rows.begin(), rows.end());
    }
    rows.push_back(*me);
    Query q(*c,
            "SELECT player, name, score, at FROM entries "
            "WHERE board = ? AND (neg_score, at, player) > (?, ?, ?) "
            "ORDER BY neg_score, at, player LIMIT ?");
    q.Bind(*id).Bind(-e.score).Bind(e.at).Bind(e.player).Bind(std::max(each, 0));
    int64_t rank = me->rank;
    while (q.Next())
        rows.push_back({++rank, ReadEntry(q)});
    return rows;
}

// The score, time and player need not be stored as an entry. A board that does not exist yet gives
// rank 1.
int64_t SqliteStore::RankOf(std::string_view board, int64_t score, Millis at,
                            std::string_view player) {
    Lease c(*this);
    Transaction t(*c, false);
    const auto id = BoardId(*c, board);
    return id ? Rank(*c, *id, score, at, player) : 1;
}

// Reads the counter KeepBest maintains, so the cost does not grow with the board; an unknown board
// has 0.
int64_t SqliteStore::Players(std::string_view board) {
    Lease c(*this);
    Query q(*c, "SELECT players FROM boards WHERE name = ?");
    q.Bind(board);
    return q.Next() ? q.Int(0) : 0;
}

}  // namespace server
