#include "server/postgres_store.h"

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <pqxx/pqxx>
#include <random>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace server {
namespace {

// Every process that migrates takes this lock first, so two starting at once apply each
// migration once. Advisory locks live per database, so databases on one cluster do not wait
// on each other.
constexpr int64_t kMigrationLock = 0x7469'6c65'7472'6179;  // "tiletray"

// How many count rows each score bucket is spread over: each connection of a process writes its
// own row, so concurrent finishes on one board do not queue on one row lock until commit.
constexpr int kShards = 8;

struct Migration {
    int version;
    const char* sql;
};

// Entries are ordered by score (higher first), time, then player, all in byte order ("C"), as
// every store orders them. The rank of an entry is read from counts, never from a count of all
// better entries: 1 + the entries in higher 1024-wide score buckets (board_buckets) + the
// entries with a higher score in its own bucket (board_scores) + the entries with its score
// and an earlier (time, player) (an index range on entries).
const Migration kMigrations[] = {
    {1, R"sql(
CREATE TABLE players (
    id text COLLATE "C" PRIMARY KEY,
    token_hash text COLLATE "C" NOT NULL UNIQUE,
    created bigint NOT NULL
);
CREATE TABLE tickets (
    id text COLLATE "C" PRIMARY KEY,
    player text COLLATE "C" NOT NULL,
    kind text NOT NULL,
    board text COLLATE "C" NOT NULL,
    seed text NOT NULL,
    created bigint NOT NULL,
    expires bigint NOT NULL,
    finished bigint NOT NULL DEFAULT 0
);
CREATE TABLE entries (
    board text COLLATE "C" NOT NULL,
    player text COLLATE "C" NOT NULL,
    name text NOT NULL,
    score bigint NOT NULL,
    at bigint NOT NULL,
    -- Best first in one ascending index, so "better than" is one row comparison.
    neg bigint GENERATED ALWAYS AS (-score) STORED,
    PRIMARY KEY (board, player)
);
CREATE INDEX entries_order ON entries (board, neg, at, player);
-- A row alone may go below zero: a score leaving a bucket is taken from the writer's own row.
CREATE TABLE board_buckets (
    board text COLLATE "C" NOT NULL,
    bucket bigint NOT NULL,
    shard int NOT NULL,
    n bigint NOT NULL,
    PRIMARY KEY (board, bucket, shard)
);
CREATE TABLE board_scores (
    board text COLLATE "C" NOT NULL,
    score bigint NOT NULL,
    n bigint NOT NULL,
    PRIMARY KEY (board, score)
);

CREATE FUNCTION rank_of(b text, s bigint, a bigint, p text) RETURNS bigint
LANGUAGE sql STABLE AS $$
    SELECT 1
        + COALESCE((SELECT sum(n) FROM board_buckets
                    WHERE board = b AND bucket > (s >> 10)), 0)::bigint
        + COALESCE((SELECT sum(n) FROM board_scores
                    WHERE board = b AND score > s AND score < (((s >> 10) + 1) << 10)), 0)::bigint
        + (SELECT count(*) FROM entries
           WHERE board = b AND neg = -s AND (at, player) < (a, p COLLATE "C"))
$$;

CREATE FUNCTION count_entry(b text, s bigint, shard_ int, d int) RETURNS void
LANGUAGE sql AS $$
    INSERT INTO board_buckets AS c VALUES (b, s >> 10, shard_, d)
        ON CONFLICT (board, bucket, shard) DO UPDATE SET n = c.n + excluded.n;
    INSERT INTO board_scores AS c VALUES (b, s, d)
        ON CONFLICT (board, score) DO UPDATE SET n = c.n + excluded.n;
$$;

-- The boards come sorted, and within a board the rows are locked in the order entry, buckets
-- (ascending), scores (ascending): every finish takes its locks in one global order, so two
-- finishes never wait on each other in a cycle.
CREATE FUNCTION finish_ticket(p_id text, p_player text, p_now bigint, p_shard int,
                              p_boards text[], p_names text[], p_scores bigint[])
RETURNS text LANGUAGE plpgsql AS $$
DECLARE
    t record;
    b text;
    s bigint;
    prev bigint;
BEGIN
    -- A second finish of the same ticket waits here for the first, then finds it finished.
    UPDATE tickets SET finished = p_now
        WHERE id = p_id AND player = p_player AND finished = 0 AND expires > p_now;
    IF NOT FOUND THEN
        SELECT player, finished INTO t FROM tickets WHERE id = p_id;
        IF NOT FOUND OR t.player <> p_player THEN
            RETURN 'unknown';
        END IF;
        IF t.finished <> 0 THEN
            RETURN 'used';
        END IF;
        RETURN 'expired';
    END IF;
    FOR i IN 1 .. COALESCE(array_length(p_boards, 1), 0) LOOP
        b := p_boards[i];
        s := p_scores[i];
        SELECT score INTO prev FROM entries WHERE board = b AND player = p_player FOR UPDATE;
        IF NOT FOUND THEN
            INSERT INTO entries (board, player, name, score, at)
                VALUES (b, p_player, p_names[i], s, p_now) ON CONFLICT DO NOTHING;
            IF FOUND THEN
                PERFORM count_entry(b, s, p_shard, 1);
                CONTINUE;
            END IF;
            -- Another finish of this player put an entry here first.
            SELECT score INTO prev FROM entries WHERE board = b AND player = p_player FOR UPDATE;
        END IF;
        IF s > prev THEN
            UPDATE entries SET name = p_names[i], score = s, at = p_now
                WHERE board = b AND player = p_player;
            IF (prev >> 10) = (s >> 10) THEN
                INSERT INTO board_scores AS c VALUES (b, prev, -1)
                    ON CONFLICT (board, score) DO UPDATE SET n = c.n + excluded.n;
                INSERT INTO board_scores AS c VALUES (b, s, 1)
                    ON CONFLICT (board, score) DO UPDATE SET n = c.n + excluded.n;
            ELSE
                INSERT INTO board_buckets AS c VALUES (b, prev >> 10, p_shard, -1)
                    ON CONFLICT (board, bucket, shard) DO UPDATE SET n = c.n + excluded.n;
                INSERT INTO board_buckets AS c VALUES (b, s >> 10, p_shard, 1)
                    ON CONFLICT (board, bucket, shard) DO UPDATE SET n = c.n + excluded.n;
                INSERT INTO board_scores AS c VALUES (b, prev, -1)
                    ON CONFLICT (board, score) DO UPDATE SET n = c.n + excluded.n;
                INSERT INTO board_scores AS c VALUES (b, s, 1)
                    ON CONFLICT (board, score) DO UPDATE SET n = c.n + excluded.n;
            END IF;
        END IF;
    END LOOP;
    RETURN 'done';
END
$$;
)sql"},
    // Expired tickets are swept out.
    {2, R"sql(
CREATE INDEX tickets_expires ON tickets (expires);
)sql"},
};

const std::pair<const char*, const char*> kStatements[] = {
    {"version", "SELECT COALESCE(max(version), 0) FROM schema_migrations"},
    {"create_player",
     "INSERT INTO players (id, token_hash, created) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING"},
    {"player_by_token", "SELECT id FROM players WHERE token_hash = $1"},
    {"create_ticket",
     "INSERT INTO tickets (id, player, kind, board, seed, created, expires, finished) "
     "VALUES ($1, $2, $3, $4, $5, $6, $7, $8) ON CONFLICT DO NOTHING"},
    // Rows another server is sweeping are left to it.
    {"drop_tickets",
     "DELETE FROM tickets WHERE id IN (SELECT id FROM tickets WHERE expires < $1 "
     "ORDER BY expires LIMIT $2 FOR UPDATE SKIP LOCKED)"},
    {"find_ticket",
     "SELECT player, kind, board, seed, created, expires, finished FROM tickets WHERE id = $1"},
    {"finish_ticket", "SELECT finish_ticket($1, $2, $3, $4, $5::text[], $6::text[], $7::bigint[])"},
    {"top",
     "SELECT player, name, score, at FROM entries WHERE board = $1 "
     "ORDER BY neg, at, player LIMIT $2"},
    {"find",
     "SELECT name, score, at, rank_of(board, score, at, player) FROM entries "
     "WHERE board = $1 AND player = $2"},
    // One statement, so the rows and the rank come from one snapshot: the i-th row above the
    // player's ranks i higher, the i-th below i lower. The neighbours are LATERAL, so the
    // player's (neg, at, player) bounds an index range instead of filtering the whole board.
    {"around",
     "WITH me AS (SELECT neg, at, player, rank_of(board, score, at, player) AS r FROM entries "
     "            WHERE board = $1 AND player = $2) "
     "SELECT a.player, a.name, a.score, "
     "       me.r - row_number() OVER (ORDER BY a.neg DESC, a.at DESC, a.player DESC), a.at "
     "FROM me, LATERAL (SELECT e.player, e.name, e.score, e.at, e.neg FROM entries e "
     "    WHERE e.board = $1 AND (e.neg, e.at, e.player) < (me.neg, me.at, me.player) "
     "    ORDER BY e.neg DESC, e.at DESC, e.player DESC LIMIT $3) a "
     "UNION ALL SELECT e.player, e.name, e.score, me.r, e.at FROM entries e, me "
     "    WHERE e.board = $1 AND e.player = $2 "
     "UNION ALL SELECT w.player, w.name, w.score, "
     "       me.r + row_number() OVER (ORDER BY w.neg, w.at, w.player), w.at "
     "FROM me, LATERAL (SELECT e.player, e.name, e.score, e.at, e.neg FROM entries e "
     "    WHERE e.board = $1 AND (e.neg, e.at, e.player) > (me.neg, me.at, me.player) "
     "    ORDER BY e.neg, e.at, e.player LIMIT $3) w "
     "ORDER BY 4"},
    {"rank_of", "SELECT rank_of($1, $2, $3, $4)"},
    {"players", "SELECT COALESCE(sum(n), 0)::bigint FROM board_buckets WHERE board = $1"},
};

std::string Text(std::string_view s) {
    return std::string(s);
}

// A PostgreSQL array literal of `items`, each quoted, so any text passes as one bound value.
std::string TextArray(const std::vector<std::string>& items) {
    std::string out = "{";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += ',';
        out += '"';
        for (char c : items[i]) {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
        out += '"';
    }
    out += '}';
    return out;
}

std::string IntArray(const std::vector<int64_t>& items) {
    std::string out = "{";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += ',';
        out += std::to_string(items[i]);
    }
    out += '}';
    return out;
}

void Migrate(pqxx::connection& connection) {
    pqxx::work work{connection};
    work.exec_params("SELECT pg_advisory_xact_lock($1)", kMigrationLock);
    work.exec(
        "CREATE TABLE IF NOT EXISTS schema_migrations ("
        " version int PRIMARY KEY, applied timestamptz NOT NULL DEFAULT now())");
    int current =
        work.exec("SELECT COALESCE(max(version), 0) FROM schema_migrations")[0][0].as<int>();
    const int latest = std::end(kMigrations)[-1].version;
    if (current > latest) {
        throw StoreError("the database has schema version " + std::to_string(current) +
                         ", newer than this server's " + std::to_string(latest));
    }
    for (const Migration& migration : kMigrations) {
        if (migration.version <= current)
            continue;
        work.exec(migration.sql);
        work.exec_params("INSERT INTO schema_migrations (version) VALUES ($1)", migration.version);
    }
    work.commit();
}

std::unique_ptr<pqxx::connection> Connect(const std::string& url) {
    auto connection = std::make_unique<pqxx::connection>(url);
    for (const auto& [name, sql] : kStatements)
        connection->prepare(name, sql);
    return connection;
}

// Whether the database wrote to a connection while it sat idle: we listen for nothing, so that
// is, in practice, the database ending it (a restart, an idle timeout, a terminated backend).
// Such a connection is opened again before use rather than run into: libpqxx 6.4 leaks the
// result of a statement that finds its connection closed.
bool Ended(pqxx::connection& connection) {
    pollfd p{connection.sock(), POLLIN, 0};
    return p.fd < 0 || poll(&p, 1, 0) != 0;
}

Row ReadRow(const pqxx::row& r, int64_t rank) {
    Row row;
    row.rank = rank;
    row.entry.player = r[0].as<std::string>();
    row.entry.name = r[1].as<std::string>();
    row.entry.score = r[2].as<int64_t>();
    row.entry.at = r[3].as<int64_t>();
    return row;
}

}  // namespace

// The connections, each lent to one caller at a time; a broken one is opened again when next
// lent.
struct PostgresStore::Pool {
    struct Slot {
        std::unique_ptr<pqxx::connection> connection;
        int shard = 0;
    };

    std::string url;
    std::vector<Slot> slots;
    std::mutex mutex;
    std::condition_variable freed;
    std::vector<Slot*> idle;

    class Lease {
    public:
        explicit Lease(Pool& pool) : pool_(pool) {
            std::unique_lock lock(pool_.mutex);
            pool_.freed.wait(lock, [&] { return !pool_.idle.empty(); });
            slot_ = pool_.idle.back();
            pool_.idle.pop_back();
        }
        ~Lease() {
            {
                std::lock_guard lock(pool_.mutex);
                pool_.idle.push_back(slot_);
            }
            pool_.freed.notify_one();
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        pqxx::connection& Connection() {
            if (!slot_->connection || !slot_->connection->is_open() || Ended(*slot_->connection)) {
                slot_->connection.reset();
                slot_->connection = Connect(pool_.url);
            }
            return *slot_->connection;
        }
        int Shard() const { return slot_->shard; }
        void Drop() { slot_->connection.reset(); }

    private:
        Pool& pool_;
        Slot* slot_ = nullptr;
    };

    // Runs `body(connection, shard)` on a lent connection. A read is one statement outside a
    // transaction block (one round trip, one snapshot); a write is a transaction of its own.
    // What the database rolled back to break a conflict runs again, and so does anything whose
    // connection broke before a commit was sent (the database rolls such a transaction back);
    // a commit whose answer was lost (in doubt) is not run again, as it may have been applied.
    // Whatever still fails is a StoreError: the request cannot be answered now.
    template <class Body>
    auto Run(Body&& body) {
        for (size_t attempt = 0;; ++attempt) {
            Lease lease(*this);
            try {
                return body(lease.Connection(), lease.Shard());
            } catch (const pqxx::deadlock_detected& e) {
                if (attempt >= 8)
                    Fail(e);
            } catch (const pqxx::serialization_failure& e) {
                if (attempt >= 8)
                    Fail(e);
            } catch (const pqxx::broken_connection& e) {
                // Every idle connection may have broken at once (the database restarted).
                lease.Drop();
                if (attempt >= slots.size())
                    Fail(e);
            } catch (const pqxx::failure& e) {
                Fail(e);
            }
        }
    }

    [[noreturn]] static void Fail(const std::exception& e) {
        std::string what = e.what();
        while (!what.empty() && what.back() == '\n')
            what.pop_back();
        throw StoreError("postgresql: " + what);
    }
};

PostgresStore::PostgresStore(std::unique_ptr<Pool> pool) : pool_(std::move(pool)) {}
PostgresStore::~PostgresStore() = default;

bool IsPostgresUrl(std::string_view url) {
    return url.starts_with("postgresql://") || url.starts_with("postgres://");
}

std::unique_ptr<PostgresStore> PostgresStore::Open(std::string_view url, int connections,
                                                   std::string& error) {
    if (!IsPostgresUrl(url)) {
        error = "not a PostgreSQL address (postgresql://...)";
        return nullptr;
    }
    auto pool = std::make_unique<Pool>();
    pool->url = std::string(url);
    pool->slots.resize(static_cast<size_t>(std::max(connections, 1)));
    // Connections of different processes start their shards at different rows, so that two
    // processes rarely write the same count rows either.
    int first = static_cast<int>(std::random_device{}() % kShards);
    try {
        for (size_t i = 0; i < pool->slots.size(); ++i) {
            pool->slots[i].connection = Connect(pool->url);
            pool->slots[i].shard = static_cast<int>((first + i) % kShards);
        }
        Migrate(*pool->slots[0].connection);
    } catch (const std::exception& e) {
        error = e.what();
        while (!error.empty() && error.back() == '\n')
            error.pop_back();
        return nullptr;
    }
    for (auto& slot : pool->slots)
        pool->idle.push_back(&slot);
    return std::unique_ptr<PostgresStore>(new PostgresStore(std::move(pool)));
}

int PostgresStore::SchemaVersion() {
    return pool_->Run([&](pqxx::connection& c, int) {
        pqxx::nontransaction work{c};
        return work.exec_prepared1("version")[0].as<int>();
    });
}

bool PostgresStore::CreatePlayer(std::string_view id, std::string_view tokenHash, Millis now) {
    return pool_->Run([&](pqxx::connection& c, int) {
        pqxx::work work{c};
        auto result = work.exec_prepared("create_player", Text(id), Text(tokenHash), now);
        work.commit();
        return result.affected_rows() == 1;
    });
}

std::optional<std::string> PostgresStore::PlayerByTokenHash(std::string_view tokenHash) {
    return pool_->Run([&](pqxx::connection& c, int) -> std::optional<std::string> {
        pqxx::nontransaction work{c};
        auto result = work.exec_prepared("player_by_token", Text(tokenHash));
        if (result.empty())
            return std::nullopt;
        return result[0][0].as<std::string>();
    });
}

bool PostgresStore::CreateTicket(const Ticket& ticket) {
    return pool_->Run([&](pqxx::connection& c, int) {
        pqxx::work work{c};
        auto result =
            work.exec_prepared("create_ticket", ticket.id, ticket.player, ticket.kind, ticket.board,
                               ticket.seed, ticket.created, ticket.expires, ticket.finished);
        work.commit();
        return result.affected_rows() == 1;
    });
}

std::optional<Ticket> PostgresStore::FindTicket(std::string_view id) {
    return pool_->Run([&](pqxx::connection& c, int) -> std::optional<Ticket> {
        pqxx::nontransaction work{c};
        auto result = work.exec_prepared("find_ticket", Text(id));
        if (result.empty())
            return std::nullopt;
        const auto& r = result[0];
        Ticket ticket;
        ticket.id = std::string(id);
        ticket.player = r[0].as<std::string>();
        ticket.kind = r[1].as<std::string>();
        ticket.board = r[2].as<std::string>();
        ticket.seed = r[3].as<std::string>();
        ticket.created = r[4].as<int64_t>();
        ticket.expires = r[5].as<int64_t>();
        ticket.finished = r[6].as<int64_t>();
        return ticket;
    });
}

int64_t PostgresStore::DropTickets(Millis expiredBefore, int most) {
    return pool_->Run([&](pqxx::connection& c, int) {
        pqxx::work work{c};
        auto result = work.exec_prepared("drop_tickets", expiredBefore, most);
        work.commit();
        return int64_t(result.affected_rows());
    });
}

FinishStatus PostgresStore::FinishTicket(std::string_view id, std::string_view player, Millis now,
                                         std::span<const Submission> submissions) {
    // Sorted by board: the order the database function takes its locks in.
    std::vector<const Submission*> sorted;
    for (const Submission& s : submissions)
        sorted.push_back(&s);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Submission* a, const Submission* b) { return a->board < b->board; });
    std::vector<std::string> boards, names;
    std::vector<int64_t> scores;
    for (const Submission* s : sorted) {
        boards.push_back(s->board);
        names.push_back(s->name);
        scores.push_back(s->score);
    }
    std::string boardArray = TextArray(boards), nameArray = TextArray(names),
                scoreArray = IntArray(scores);
    std::string status = pool_->Run([&](pqxx::connection& c, int shard) {
        pqxx::work work{c};
        auto result = work.exec_prepared1("finish_ticket", Text(id), Text(player), now, shard,
                                          boardArray, nameArray, scoreArray);
        work.commit();
        return result[0].as<std::string>();
    });
    if (status == "done")
        return FinishStatus::Done;
    if (status == "used")
        return FinishStatus::Used;
    if (status == "expired")
        return FinishStatus::Expired;
    return FinishStatus::Unknown;
}

std::vector<Row> PostgresStore::Top(std::string_view board, int limit) {
    if (limit <= 0)
        return {};
    return pool_->Run([&](pqxx::connection& c, int) {
        pqxx::nontransaction work{c};
        auto result = work.exec_prepared("top", Text(board), limit);
        std::vector<Row> rows;
        rows.reserve(result.size());
        for (const auto& r : result)
            rows.push_back(ReadRow(r, static_cast<int64_t>(rows.size()) + 1));
        return rows;
    });
}

std::optional<Row> PostgresStore::Find(std::string_view board, std::string_view player) {
    return pool_->Run([&](pqxx::connection& c, int) -> std::optional<Row> {
        pqxx::nontransaction work{c};
        auto result = work.exec_prepared("find", Text(board), Text(player));
        if (result.empty())
            return std::nullopt;
        const auto& r = result[0];
        Row row;
        row.rank = r[3].as<int64_t>();
        row.entry.player = std::string(player);
        row.entry.name = r[0].as<std::string>();
        row.entry.score = r[1].as<int64_t>();
        row.entry.at = r[2].as<int64_t>();
        return row;
    });
}

std::vector<Row> PostgresStore::Around(std::string_view board, std::string_view player, int each) {
    each = std::max(each, 0);
    return pool_->Run([&](pqxx::connection& c, int) {
        pqxx::nontransaction work{c};
        auto result = work.exec_prepared("around", Text(board), Text(player), each);
        std::vector<Row> rows;
        rows.reserve(result.size());
        for (const auto& r : result) {
            Row row;
            row.entry.player = r[0].as<std::string>();
            row.entry.name = r[1].as<std::string>();
            row.entry.score = r[2].as<int64_t>();
            row.rank = r[3].as<int64_t>();
            row.entry.at = r[4].as<int64_t>();
            rows.push_back(std::move(row));
        }
        return rows;
    });
}

int64_t PostgresStore::RankOf(std::string_view board, int64_t score, Millis at,
                              std::string_view player) {
    return pool_->Run([&](pqxx::connection& c, int) {
        pqxx::nontransaction work{c};
        return work.exec_prepared1("rank_of", Text(board), score, at, Text(player))[0]
            .as<int64_t>();
    });
}

int64_t PostgresStore::Players(std::string_view board) {
    return pool_->Run([&](pqxx::connection& c, int) {
        pqxx::nontransaction work{c};
        return work.exec_prepared1("players", Text(board))[0].as<int64_t>();
    });
}

void PostgresStore::Import(std::string_view board, std::span<const Entry> entries) {
    pool_->Run([&](pqxx::connection& c, int) {
        pqxx::work work{c};
        // Finishes running meanwhile wait, so the rebuilt counts include every change once.
        work.exec("LOCK TABLE board_buckets, board_scores IN EXCLUSIVE MODE");
        work.exec(
            "CREATE TEMP TABLE import_entries (row bigserial, player text COLLATE \"C\", "
            "name text, score bigint, at bigint) ON COMMIT DROP");
        {
            pqxx::stream_to stream{work, "import_entries",
                                   std::vector<std::string>{"player", "name", "score", "at"}};
            for (const Entry& e : entries)
                stream << std::make_tuple(e.player, e.name, e.score, e.at);
            stream.complete();
        }
        std::string b(board);
        work.exec_params(
            "INSERT INTO entries (board, player, name, score, at) "
            "SELECT DISTINCT ON (player) $1, player, name, score, at FROM import_entries "
            "ORDER BY player, row DESC "
            "ON CONFLICT (board, player) DO UPDATE "
            "SET name = excluded.name, score = excluded.score, at = excluded.at",
            b);
        work.exec_params("DELETE FROM board_buckets WHERE board = $1", b);
        work.exec_params("DELETE FROM board_scores WHERE board = $1", b);
        work.exec_params(
            "INSERT INTO board_buckets SELECT board, score >> 10, 0, count(*) FROM entries "
            "WHERE board = $1 GROUP BY board, score >> 10",
            b);
        work.exec_params(
            "INSERT INTO board_scores SELECT board, score, count(*) FROM entries "
            "WHERE board = $1 GROUP BY board, score",
            b);
        work.commit();
        // Fresh statistics and visibility, so the planner and the index-only scans see the new
        // rows at once.
        pqxx::nontransaction after{c};
        after.exec("VACUUM ANALYZE entries, board_buckets, board_scores");
        return 0;
    });
}

}  // namespace server
