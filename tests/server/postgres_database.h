#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace server_test {

// The PostgreSQL server the tests may use, as "postgresql://USER:PASSWORD@HOST:PORT" from
// TILETRAY_POSTGRES (the PostgreSQL suite sets it inside a throwaway cluster); nothing when
// none is given.
std::optional<std::string> PostgresServer();

// Why a test that needs PostgreSQL does not run, for its skip message; on CI (CI set) a missing
// server fails the test instead, so the suite cannot pass without it.
std::string NoPostgresReason();

// A database of its own for one test on that server, dropped with everything in it at the end.
class ScratchDatabase {
public:
    explicit ScratchDatabase(const std::string& server);
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    const std::string& Name() const { return name_; }
    // "postgresql://.../NAME", the --db value of a store or server on it.
    std::string Url() const { return server_ + "/" + name_; }

private:
    std::string server_;
    std::string name_;
};

}  // namespace server_test

// Skips the test (fails it on CI) when there is no PostgreSQL server to test on.
#define REQUIRE_POSTGRES()                                     \
    do {                                                       \
        if (!::server_test::PostgresServer()) {                \
            if (std::getenv("CI") != nullptr) {                \
                FAIL() << ::server_test::NoPostgresReason();   \
            }                                                  \
            GTEST_SKIP() << ::server_test::NoPostgresReason(); \
        }                                                      \
    } while (false)
