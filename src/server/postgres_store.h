#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "server/store.h"

namespace server {

// The store on a PostgreSQL database that several server processes may share: every answer is
// read from the database, and the writes of one call are one transaction.
class PostgresStore : public Store {
public:
    ~PostgresStore() override;

    // Connects `connections` times to `url` ("postgresql://..." or "postgres://...") and brings
    // the schema to the newest version; nothing, with `error` set, when it cannot.
    static std::unique_ptr<PostgresStore> Open(std::string_view url, int connections,
                                               std::string& error);

    std::string Kind() const override { return "postgresql"; }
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

    // Puts many entries on a board at once, each replacing the player's entry there (the last of
    // a player given twice), as a benchmark or a restore fills a board without playing; the
    // board's counts are rebuilt.
    void Import(std::string_view board, std::span<const Entry> entries);

private:
    struct Pool;
    explicit PostgresStore(std::unique_ptr<Pool> pool);
    std::unique_ptr<Pool> pool_;
};

// True when `url` names a PostgreSQL database.
bool IsPostgresUrl(std::string_view url);

}  // namespace server
