#include "server/postgres_database.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <pqxx/pqxx>
#include <random>

namespace server_test {

std::optional<std::string> PostgresServer() {
    const char* server = std::getenv("TILETRAY_POSTGRES");
    if (server == nullptr || *server == '\0')
        return std::nullopt;
    return std::string(server);
}

std::string NoPostgresReason() {
    return "no PostgreSQL server to test on: TILETRAY_POSTGRES is not set "
           "(ctest runs these tests in the Postgres suite, inside a throwaway cluster)";
}

ScratchDatabase::ScratchDatabase(const std::string& server) : server_(server) {
    static std::atomic<int> counter{0};
    name_ = "tiletray_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + "_" +
            std::to_string(std::random_device{}() % 100000);
    pqxx::connection admin{server_ + "/postgres"};
    pqxx::nontransaction work{admin};
    work.exec("CREATE DATABASE " + work.quote_name(name_));
}

ScratchDatabase::~ScratchDatabase() {
    try {
        pqxx::connection admin{server_ + "/postgres"};
        pqxx::nontransaction work{admin};
        work.exec("DROP DATABASE IF EXISTS " + work.quote_name(name_) + " WITH (FORCE)");
    } catch (const std::exception&) {
        // The cluster itself is thrown away after the suite.
    }
}

}  // namespace server_test
