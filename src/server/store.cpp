/*
 * Picks the database backend from the form of the --db value and passes that backend's own result
 * and error straight back. "sqlite:data/a.db" opens the path "data/a.db"; an unknown form sets
 * error and returns null.
 */
#include "server/store.h"

#include "server/postgres_store.h"
#include "server/sqlite_store.h"

namespace server {

std::unique_ptr<Store> OpenStore(std::string_view url, int connections, std::string& error) {
    constexpr std::string_view kSqlite = "sqlite:";
    if (url.substr(0, kSqlite.size()) == kSqlite) {
        const std::string path(url.substr(kSqlite.size()));
        if (path.empty()) {
            error = "--db sqlite: needs a file path";
            return nullptr;
        }
        return SqliteStore::Open(path, connections, error);
    }
    if (IsPostgresUrl(url))
        return PostgresStore::Open(url, connections, error);
    error = "--db takes sqlite:PATH or postgresql://...";
    return nullptr;
}

}  // namespace server
