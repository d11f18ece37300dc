#include "server/store.h"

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
    if (url.substr(0, 13) == "postgresql://" || url.substr(0, 11) == "postgres://") {
        error = "this server is built without PostgreSQL support";
        return nullptr;
    }
    error = "--db takes sqlite:PATH or postgresql://...";
    return nullptr;
}

}  // namespace server
