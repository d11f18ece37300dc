// What only the PostgreSQL store has to get right: a database that several processes open at
// once, connections that break, and boards filled in bulk.
#include "server/postgres_store.h"

#include <gtest/gtest.h>

#include <barrier>
#include <pqxx/pqxx>
#include <random>
#include <thread>

#include "server/postgres_database.h"
#include "server/store_printing.h"

namespace server {
namespace {

using server_test::ScratchDatabase;

constexpr Millis kT0 = 1'798'000'000'000;

class PostgresStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_POSTGRES();
        database_ = std::make_unique<ScratchDatabase>(*server_test::PostgresServer());
    }

    std::unique_ptr<PostgresStore> Open(int connections = 2) {
        std::string error;
        auto store = PostgresStore::Open(database_->Url(), connections, error);
        EXPECT_NE(store, nullptr) << error;
        return store;
    }

    pqxx::result Query(const std::string& sql) {
        pqxx::connection connection{database_->Url()};
        pqxx::nontransaction work{connection};
        return work.exec(sql);
    }

    std::unique_ptr<ScratchDatabase> database_;
};

TEST_F(PostgresStoreTest, StoresOpenedTogetherOnANewDatabaseApplyEachMigrationOnce) {
    constexpr int kStores = 6;
    std::barrier start(kStores);
    std::vector<std::unique_ptr<PostgresStore>> stores(kStores);
    std::vector<std::string> errors(kStores);
    std::vector<std::thread> threads;
    for (int i = 0; i < kStores; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            stores[i] = PostgresStore::Open(database_->Url(), 1, errors[i]);
        });
    }
    for (auto& thread : threads)
        thread.join();
    int version = 0;
    for (int i = 0; i < kStores; ++i) {
        ASSERT_NE(stores[i], nullptr) << "store " << i << ": " << errors[i];
        if (i == 0)
            version = stores[i]->SchemaVersion();
        EXPECT_EQ(stores[i]->SchemaVersion(), version);
    }
    EXPECT_GE(version, 1);
    auto applied =
        Query("SELECT count(*), count(DISTINCT version), max(version) FROM schema_migrations");
    EXPECT_EQ(applied[0][0].as<int>(), version) << "one row per migration";
    EXPECT_EQ(applied[0][1].as<int>(), version);
    EXPECT_EQ(applied[0][2].as<int>(), version);
    // Each writes through its own connections and reads what the others wrote.
    for (int i = 0; i < kStores; ++i) {
        ASSERT_TRUE(
            stores[i]->CreatePlayer("p_" + std::to_string(i), "h" + std::to_string(i), kT0));
    }
    for (int i = 0; i < kStores; ++i) {
        EXPECT_EQ(stores[(i + 1) % kStores]->PlayerByTokenHash("h" + std::to_string(i)),
                  "p_" + std::to_string(i));
    }
}

TEST_F(PostgresStoreTest, OpeningAgainKeepsTheDataAndMigratesNothing) {
    {
        auto store = Open();
        ASSERT_TRUE(store->CreatePlayer("p_1", "h1", kT0));
    }
    auto before = Query("SELECT applied FROM schema_migrations ORDER BY version");
    auto store = Open();
    EXPECT_EQ(store->PlayerByTokenHash("h1"), "p_1");
    auto after = Query("SELECT applied FROM schema_migrations ORDER BY version");
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i][0].as<std::string>(), before[i][0].as<std::string>());
    }
}

TEST_F(PostgresStoreTest, ADatabaseANewerServerMigratedIsRefused) {
    int version = 0;
    {
        auto store = Open();
        version = store->SchemaVersion();
    }
    Query("INSERT INTO schema_migrations (version) VALUES (" + std::to_string(version + 1) + ")");
    std::string error;
    EXPECT_EQ(PostgresStore::Open(database_->Url(), 1, error), nullptr);
    EXPECT_NE(error.find("newer"), std::string::npos) << error;
}

TEST_F(PostgresStoreTest, AnAddressItCannotUseIsAnErrorThatKeepsThePasswordOut) {
    const std::string server = *server_test::PostgresServer();
    const std::string hostAndPort = server.substr(server.find('@') + 1);
    struct Case {
        std::string url;
        std::string what;
    };
    const Case cases[] = {
        {"sqlite:/tmp/x.db", "not a PostgreSQL address"},
        {"postgresql://postgres:sEcReT-pw@" + hostAndPort + "/" + database_->Name(), "password"},
        {server + "/no_such_database_here", "no_such_database_here"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(PostgresStore::Open(c.url, 1, error), nullptr) << c.url;
        EXPECT_NE(error.find(c.what), std::string::npos) << error;
        EXPECT_EQ(error.find("sEcReT-pw"), std::string::npos) << error;
    }
}

TEST_F(PostgresStoreTest, EveryCallWorksAgainAfterTheDatabaseDropsAllConnections) {
    auto store = Open(3);
    ASSERT_TRUE(store->CreatePlayer("p_1", "h1", kT0));
    Ticket ticket{"r_1", "p_1", "rank", "", std::string(64, 'a'), kT0, kT0 + 1000, 0};
    ASSERT_TRUE(store->CreateTicket(ticket));
    auto dropped = Query(
        "SELECT count(pg_terminate_backend(pid, 10000)) FROM pg_stat_activity "
        "WHERE datname = current_database() AND pid <> pg_backend_pid()");
    ASSERT_EQ(dropped[0][0].as<int>(), 3);
    // Writes too: a transaction whose connection broke before its commit left nothing behind.
    EXPECT_TRUE(store->CreatePlayer("p_2", "h2", kT0));
    const Submission submission{"rank", "Ann", 10};
    EXPECT_EQ(store->FinishTicket("r_1", "p_1", kT0 + 1, {&submission, 1}), FinishStatus::Done);
    EXPECT_EQ(store->Players("rank"), 1);
    EXPECT_EQ(store->PlayerByTokenHash("h2"), "p_2");
}

TEST_F(PostgresStoreTest, ABoardFilledInBulkRanksAsIfEveryRunWasFinished) {
    auto store = Open();
    std::mt19937 random(5);
    std::uniform_int_distribution<int> score(0, 5000), tick(0, 3);
    std::vector<Entry> entries;
    for (int i = 0; i < 400; ++i) {
        entries.push_back(
            {"p_" + std::to_string(i), "n" + std::to_string(i), score(random), kT0 + tick(random)});
    }
    // A player given twice keeps the later row.
    entries.push_back({"p_0", "again", 7000, kT0});
    store->Import("rank", entries);
    entries.front() = entries.back();
    entries.pop_back();

    // Then a finished run moves one player up across buckets and adds one.
    for (const auto& [player, score] : {std::pair{"p_1", int64_t{9000}}, {"p_new", int64_t{3}}}) {
        Ticket ticket{std::string("r_") + player, player, "rank",     "",
                      std::string(64, 'a'),       kT0,    kT0 + 1000, 0};
        ASSERT_TRUE(store->CreateTicket(ticket));
        const Submission submission{"rank", "late", score};
        ASSERT_EQ(store->FinishTicket(ticket.id, player, kT0 + 9, {&submission, 1}),
                  FinishStatus::Done);
    }
    entries[1] = {"p_1", "late", 9000, kT0 + 9};
    entries.push_back({"p_new", "late", 3, kT0 + 9});

    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::tuple(-a.score, a.at, a.player) < std::tuple(-b.score, b.at, b.player);
    });
    EXPECT_EQ(store->Players("rank"), static_cast<int64_t>(entries.size()));
    std::vector<Row> top = store->Top("rank", 100);
    ASSERT_EQ(top.size(), 100u);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i < top.size()) {
            EXPECT_EQ(top[i], (Row{static_cast<int64_t>(i) + 1, entries[i]}));
        }
        ASSERT_EQ(store->Find("rank", entries[i].player),
                  (Row{static_cast<int64_t>(i) + 1, entries[i]}))
            << i;
    }
}

}  // namespace
}  // namespace server
