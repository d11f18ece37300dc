#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/store.h"

namespace server {

// The board counts a rank lookup adds up: entries per bucket of this many scores, and per
// exact score, kept in the same transaction as every best-score change.
inline constexpr int kScoreBucketBits = 8;

// The embedded store: one SQLite file in WAL mode, a small pool of connections (one per thread
// that uses it at once), each with its statements prepared once and every value bound.
class SqliteStore : public Store {
public:
    // Opens or creates the file and applies the migrations it lacks; nothing, with `error`
    // set, when it cannot.
    static std::unique_ptr<SqliteStore> Open(const std::string& path, int connections,
                                             std::string& error);
    ~SqliteStore() override;

    std::string Kind() const override { return "sqlite"; }
    int SchemaVersion() override;
    bool CreatePlayer(std::string_view id, std::string_view tokenHash, Millis now) override;
    std::optional<std::string> PlayerByTokenHash(std::string_view tokenHash) override;
    bool CreateTicket(const Ticket& ticket) override;
    std::optional<Ticket> FindTicket(std::string_view id) override;
    FinishStatus FinishTicket(std::string_view id, std::string_view player, Millis now,
                              std::span<const Submission> submissions) override;
    int64_t DropTickets(Millis expiredBefore, int most) override;
    std::vector<Row> Top(std::string_view board, int limit) override;
    std::optional<Row> Find(std::string_view board, std::string_view player) override;
    std::vector<Row> Around(std::string_view board, std::string_view player, int each) override;
    int64_t RankOf(std::string_view board, int64_t score, Millis at,
                   std::string_view player) override;
    int64_t Players(std::string_view board) override;

    class Connection;

private:
    SqliteStore() = default;
    // A connection for the calling thread until the lease ends.
    class Lease {
    public:
        Lease(SqliteStore& store);
        ~Lease();
        Connection& operator*() const { return *connection_; }
        Connection* operator->() const { return connection_; }

    private:
        SqliteStore& store_;
        Connection* connection_;
    };

    std::vector<std::unique_ptr<Connection>> connections_;
    std::vector<Connection*> idle_;
    std::mutex mutex_;
    std::condition_variable returned_;
};

}  // namespace server
