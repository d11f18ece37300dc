/*
 * Puts the same expectations, through the Store interface, to each kind of store registered below,
 * with a new directory and store for each test. Scores reach a board by one path: a ticket is
 * created and then finished with its submissions, which the fixture does in one call. A random
 * test plays the same submissions into the store and into a model in memory and compares ranks and
 * rows, while the tests after it fix the rules of bests, tickets and players with small numbers.
 * The last test works on SQLite alone and takes one file through several opens and schema
 * versions.
 */
#include "server/store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <random>
#include <thread>

#include "server/server_support.h"
#include "server/sqlite_store.h"

namespace server {
namespace {

using test::TempDir;

// Every store gives the same answers: each test runs on each kind of store.
struct StoreKind {
    // Becomes the suffix of the test names, so it may hold only characters that GoogleTest accepts
    // there: letters, digits and underscores.
    const char* name;
    // Returns null when the store cannot be opened, with the reason in the string.
    std::function<std::unique_ptr<Store>(const TempDir&, std::string&)> open;
};

class StoreTest : public ::testing::TestWithParam<StoreKind> {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can use the store
    // without checking it for null.
    void SetUp() override {
        std::string error;
        store = GetParam().open(dir, error);
        ASSERT_TRUE(store) << error;
    }

    // The zero padding gives ids of one length, 34 characters, whose text order is the order of
    // the numbers. Ties on score and time are settled by that text order.
    std::string Player(int i) const {
        char id[40];
        std::snprintf(id, sizeof id, "p_%032x", i);
        return id;
    }
    // A ticket of `player`, finished at once with `scores` on their boards.
    FinishStatus Submit(const std::string& player, Millis now,
                        const std::vector<Submission>& scores) {
        Ticket t;
        // CreateTicket refuses an id it has seen, so each call takes the next number.
        t.id = "r_" + std::to_string(++tickets);
        t.player = player;
        t.kind = "rank";
        t.seed = std::string(64, '1');
        t.created = now - 1000;
        // Finishing at `now` falls inside the ticket's life, so an expiry can never be what
        // refuses a submission made here.
        t.expires = now + 1000;
        // An ASSERT would not compile here, as it returns without a value and this function
        // returns a status.
        EXPECT_TRUE(store->CreateTicket(t));
        return store->FinishTicket(t.id, player, now, scores);
    }

    // Members are destroyed in reverse order, so the store goes before the directory that holds
    // its file.
    TempDir dir;
    std::unique_ptr<Store> store;
    int tickets = 0;
};

// What a board holds, kept by hand: each player's best, the earlier of equal scores.
struct Model {
    // Board name to player id to that player's one entry.
    std::map<std::string, std::map<std::string, Entry>> boards;

    void Submit(const std::string& board, const std::string& player, const Submission& s,
                Millis at) {
        auto& b = boards[board];
        auto it = b.find(player);
        // The comparison is strict, so an equal score changes neither the name nor the time: 50 by
        // "Annie" after 50 by "Ann" leaves Ann's entry as it was.
        if (it == b.end() || s.score > it->second.score)
            b[player] = {player, s.name, s.score, at};
    }
    // Two different players never compare as equal, because the id settles the last tie. The
    // sorted order is therefore unique and can be compared with the store's row by row.
    static bool Better(const Entry& a, const Entry& b) {
        if (a.score != b.score)
            return a.score > b.score;
        if (a.at != b.at)
            return a.at < b.at;
        return a.player < b.player;
    }
    std::vector<Row> Ordered(const std::string& board) const {
        std::vector<Row> rows;
        // Looks the board up without creating it; a board nobody has played gives no rows.
        const auto it = boards.find(board);
        if (it == boards.end())
            return rows;
        // The rank of 0 only holds the place until the rows are sorted. Ranks then run from 1
        // without gaps, and tied scores do not share one.
        for (const auto& [player, e] : it->second)
            rows.push_back({0, e});
        std::sort(rows.begin(), rows.end(),
                  [](const Row& a, const Row& b) { return Better(a.entry, b.entry); });
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i].rank = int64_t(i) + 1;
        return rows;
    }
    // The entry need not be on the board. If it is, its own row is not better than itself, so 1
    // plus this count is its rank in both cases.
    int64_t CountBetter(const std::string& board, const Entry& e) const {
        int64_t n = 0;
        const auto it = boards.find(board);
        if (it != boards.end()) {
            for (const auto& [player, other] : it->second)
                n += Better(other, e) ? 1 : 0;
        }
        return n;
    }
};

TEST_P(StoreTest, RanksTopAndAroundMatchACountOnRandomBoards) {
    // The fixed seed repeats the same run, and taking remainders keeps it the same across standard
    // libraries, whose distributions may differ.
    std::mt19937 random(20261224);
    Model model;
    const std::vector<std::string> boards = {"rank", "rank-week-2026-12-21", "daily-2026-12-24"};
    // Scores in narrow and wide spreads, so ties, neighbouring buckets and far ones all occur;
    // times repeat, so equal scores reached at one moment are ordered by player.
    const auto score = [&]() -> int64_t {
        switch (random() % 4) {
            case 0:
                return random() % 8;
            case 1:
                return 250 + random() % 12;
            case 2:
                return random() % 3000;
            default:
                return random() % 2000000;
        }
    };
    Millis now = 1'700'000'000'000;
    for (int round = 0; round < 400; ++round) {
        const std::string player = Player(int(random() % 120));
        // Time stands still or moves forward, never back, so the first of equal scores, which the
        // model keeps, is also the earliest.
        if (random() % 3 == 0)
            now += random() % 5000;
        std::vector<Submission> scores;
        for (const std::string& b : boards) {
            // Each board is left out about half the time, so some tickets are finished with no
            // scores at all and must still be Done.
            if (random() % 2)
                scores.push_back({b, "n" + std::to_string(round), score()});
        }
        ASSERT_EQ(Submit(player, now, scores), FinishStatus::Done);
        for (const Submission& s : scores)
            model.Submit(s.board, player, s, now);
    }
    for (const std::string& b : boards) {
        const std::vector<Row> expected = model.Ordered(b);
        ASSERT_EQ(store->Players(b), int64_t(expected.size())) << b;
        const std::vector<Row> top = store->Top(b, 25);
        // The smaller of 25 and the board's size keeps the end iterator inside the expected rows.
        EXPECT_EQ(top, std::vector<Row>(expected.begin(),
                                        expected.begin() + std::min<size_t>(25, expected.size())))
            << b;
        for (size_t i = 0; i < expected.size(); ++i) {
            const Row& row = expected[i];
            EXPECT_EQ(store->Find(b, row.entry.player), row) << b;
            // The window is five rows either side, cut at the ends of the board. For i = 2 it runs
            // from index 0 up to but not including 8, which is 8 rows instead of 11.
            const size_t from = i >= 5 ? i - 5 : 0;
            const size_t to = std::min(expected.size(), i + 6);
            EXPECT_EQ(store->Around(b, row.entry.player, 5),
                      std::vector<Row>(expected.begin() + std::ptrdiff_t(from),
                                       expected.begin() + std::ptrdiff_t(to)))
                << b << " around rank " << row.rank;
        }
        for (int probe = 0; probe < 60; ++probe) {
            // Ids from 1000 up are on no board, as the players above stay below 120. This asks for
            // the rank of a result that was never stored, at times up to 20 seconds back so that
            // ties fall on both sides of stored entries.
            const Entry e{Player(1000 + probe), "", score(), now - Millis(random() % 20000)};
            EXPECT_EQ(store->RankOf(b, e.score, e.at, e.player), 1 + model.CountBetter(b, e))
                << b << " score " << e.score;
        }
    }
    // A board or player the store has never seen gives zero or nothing, not a failure.
    EXPECT_EQ(store->Players("daily-2000-01-01"), 0);
    EXPECT_TRUE(store->Top("daily-2000-01-01", 10).empty());
    EXPECT_FALSE(store->Find("rank", Player(999)));
    EXPECT_TRUE(store->Around("rank", Player(999), 5).empty());
}

TEST_P(StoreTest, ABestIsKeptAndOnlyAHigherScoreReplacesIt) {
    const std::string p = Player(1);
    ASSERT_EQ(Submit(p, 1000, {{"rank", "Ann", 50}}), FinishStatus::Done);
    ASSERT_EQ(Submit(p, 2000, {{"rank", "Annie", 50}}), FinishStatus::Done);
    ASSERT_EQ(Submit(p, 3000, {{"rank", "A", 20}}), FinishStatus::Done);
    EXPECT_EQ(store->Find("rank", p), (Row{1, {p, "Ann", 50, 1000}})) << "an equal score is later";
    // The time 1500 lies between Ann's 1000 and her repeat at 2000. Had the equal score moved her
    // time to 2000, this player would now rank first.
    ASSERT_EQ(Submit(Player(2), 1500, {{"rank", "Bo", 50}}), FinishStatus::Done);
    EXPECT_EQ(store->Find("rank", Player(2))->rank, 2) << "the same score, reached later";
    ASSERT_EQ(Submit(p, 4000, {{"rank", "Ann again", 51}}), FinishStatus::Done);
    EXPECT_EQ(store->Find("rank", p), (Row{1, {p, "Ann again", 51, 4000}}));
    EXPECT_EQ(store->Players("rank"), 2);
    // These are the second player's own stored values: only the 51 is better, and the stored row
    // does not count against itself, so the rank is 2 and not 3.
    EXPECT_EQ(store->RankOf("rank", 50, 1500, Player(2)), 2);
    EXPECT_EQ(store->RankOf("rank", 52, 9000, Player(3)), 1);
}

TEST_P(StoreTest, ATicketIsFinishedOnceByItsPlayerInTimeAndARefusalWritesNothing) {
    // Created at 100, expiring at 5000; the closing 0 means not finished yet.
    Ticket t{"r_a", Player(1), "daily", "daily-2026-12-24", std::string(64, 'a'), 100, 5000, 0};
    ASSERT_TRUE(store->CreateTicket(t));
    EXPECT_FALSE(store->CreateTicket(t)) << "an id is taken once";
    EXPECT_EQ(store->FindTicket("r_a"), t);
    EXPECT_FALSE(store->FindTicket("r_b"));
    const std::vector<Submission> score = {{"daily-2026-12-24", "Ann", 30}};
    struct Case {
        const char* what;
        const char* id;
        std::string player;
        Millis now;
        FinishStatus status;
    };
    // The order matters, since all cases share one ticket: the refusals come first and must leave
    // it open, then one finish uses it up, and the last case needs it used. The expiry itself is
    // already too late, 5000 being refused and 4999 accepted. Another player gets the same answer
    // as for an id that does not exist.
    const Case cases[] = {
        {"no such ticket", "r_b", Player(1), 200, FinishStatus::Unknown},
        {"another player's", "r_a", Player(2), 200, FinishStatus::Unknown},
        {"at its expiry", "r_a", Player(1), 5000, FinishStatus::Expired},
        {"in time", "r_a", Player(1), 4999, FinishStatus::Done},
        {"again", "r_a", Player(1), 4999, FinishStatus::Used},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(store->FinishTicket(c.id, c.player, c.now, score), c.status) << c.what;
        // The board stays empty through the refusals, gets one player with the accepted finish and
        // still has one after the repeat.
        EXPECT_EQ(store->Players("daily-2026-12-24"),
                  c.status == FinishStatus::Unknown || c.status == FinishStatus::Expired ? 0 : 1)
            << c.what;
    }
    EXPECT_EQ(store->FindTicket("r_a")->finished, 4999);
}

TEST_P(StoreTest, OfManyFinishesOfOneTicketAtOnceOneCounts) {
    const Ticket t{"r_race", Player(7), "rank", "", std::string(64, 'b'), 0, 10000, 0};
    ASSERT_TRUE(store->CreateTicket(t));
    std::atomic<int> done = 0;
    std::atomic<int> used = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        // The loop variable is captured by value because it changes while the threads run; the
        // rest is captured by reference and outlives them, as they are joined below.
        threads.emplace_back([&, i] {
            const FinishStatus s =
                store->FinishTicket("r_race", Player(7), 100 + i, {{{"rank", "R", 10 + i}}});
            (s == FinishStatus::Done ? done : used) += 1;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // The tallies carry the proof: all eight finishes are for the same player, so the board would
    // show one player even if several had counted.
    EXPECT_EQ(done, 1);
    EXPECT_EQ(used, 7);
    EXPECT_EQ(store->Players("rank"), 1);
}

TEST_P(StoreTest, PlayersAreFoundByTheirTokensHashOnly) {
    EXPECT_TRUE(store->CreatePlayer(Player(1), std::string(64, 'c'), 10));
    EXPECT_FALSE(store->CreatePlayer(Player(1), std::string(64, 'd'), 10)) << "the id is taken";
    EXPECT_FALSE(store->CreatePlayer(Player(2), std::string(64, 'c'), 10)) << "the hash is taken";
    EXPECT_EQ(store->PlayerByTokenHash(std::string(64, 'c')), Player(1));
    // The refused creation with this hash left nothing behind.
    EXPECT_FALSE(store->PlayerByTokenHash(std::string(64, 'd')));
    EXPECT_GE(store->SchemaVersion(), 1);
}

// Another kind of store joins all the tests above by adding its StoreKind to these values.
INSTANTIATE_TEST_SUITE_P(Stores, StoreTest,
                         ::testing::Values(StoreKind{"sqlite",
                                                     [](const TempDir& dir, std::string& error) {
                                                         return std::unique_ptr<Store>(
                                                             SqliteStore::Open(dir.File("s.db"), 4,
                                                                               error));
                                                     }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SqliteStoreTest, AReopenedFileKeepsItsBoardsAndANewerSchemaIsRefused) {
    TempDir dir;
    std::string error;
    {
        // The inner scopes matter: each store is destroyed before the file is opened again or
        // edited directly.
        auto store = OpenStore("sqlite:" + dir.File("a/b.db"), 2, error);
        ASSERT_TRUE(store) << error;
        ASSERT_TRUE(store->CreatePlayer("p_1", "h", 1));
        ASSERT_TRUE(store->CreateTicket({"r_1", "p_1", "rank", "", "s", 0, 100, 0}));
        ASSERT_EQ(store->FinishTicket("r_1", "p_1", 5, {{{"rank", "Ann", 7}}}), FinishStatus::Done);
    }
    {
        auto store = OpenStore("sqlite:" + dir.File("a/b.db"), 2, error);
        ASSERT_TRUE(store) << error;
        EXPECT_EQ(store->SchemaVersion(), 2);
        EXPECT_EQ(store->Find("rank", "p_1"), (Row{1, {"p_1", "Ann", 7, 5}}));
        EXPECT_EQ(store->Kind(), "sqlite");
    }
    {
        // Open takes the bare path, while OpenStore takes it behind the "sqlite:" prefix.
        auto store = SqliteStore::Open(dir.File("a/b.db"), 1, error);
        ASSERT_TRUE(store);
    }
    // A file of the first release takes the later steps at start-up, and keeps its boards.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dir.File("a/b.db").c_str(), &db), SQLITE_OK);
    // Takes the file back to version 1 by hand: the index goes together with the records of the
    // later steps, so that the next open has those steps to run.
    ASSERT_EQ(sqlite3_exec(db,
                           "DROP INDEX tickets_expires; "
                           "DELETE FROM schema_migrations WHERE version > 1",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    {
        auto store = OpenStore("sqlite:" + dir.File("a/b.db"), 1, error);
        ASSERT_TRUE(store) << error;
        EXPECT_EQ(store->SchemaVersion(), 2);
        EXPECT_EQ(store->Find("rank", "p_1"), (Row{1, {"p_1", "Ann", 7, 5}}));
        // The one ticket, which expired at 100, has lasted through the reopenings and is the one
        // dropped.
        EXPECT_EQ(store->DropTickets(1000, 10), 1);
    }
    // A server from a later release migrated the file further.
    ASSERT_EQ(sqlite3_open(dir.File("a/b.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO schema_migrations (version, applied) VALUES (99, 0)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    // Emptied so that the word looked for below can only come from this refusal.
    error.clear();
    EXPECT_FALSE(OpenStore("sqlite:" + dir.File("a/b.db"), 1, error));
    EXPECT_NE(error.find("newer"), std::string::npos) << error;
    // An unknown scheme and an empty path are refused as well.
    EXPECT_FALSE(OpenStore("mysql://x", 1, error));
    EXPECT_FALSE(OpenStore("sqlite:", 1, error));
}

}  // namespace
}  // namespace server
