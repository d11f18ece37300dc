// What every store answers, run against each store: the same calls must give the same answers
// whether the server keeps its boards in SQLite or in PostgreSQL.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <tuple>

#include "platform/temp_dir.h"
#include "server/postgres_database.h"
#include "server/store.h"
#include "server/store_printing.h"

namespace server {
namespace {

using server_test::ScratchDatabase;

constexpr Millis kHour = 3'600'000;
constexpr Millis kT0 = 1'798'000'000'000;  // a day in 2026

// The name does three jobs: SetUp picks the database by it, the suite uses it as the test name's
// suffix, and PrintTo gives it to GoogleTest for failure messages.
struct StoreKind {
    const char* name;
    friend void PrintTo(const StoreKind& kind, std::ostream* out) { *out << kind.name; }
};

// Each test gets a new fixture and so a store of its own. Members are destroyed in reverse order
// of declaration, so store_ goes before the database and the folder it was opened on; keep it
// declared after them.
class StoreContractTest : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        const std::string kind = GetParam().name;
        // The SQLite address is the default, so a kind with any name other than Postgres runs
        // against a file in the temp folder.
        std::string url = "sqlite:" + files_.File("boards.db");
        if (kind == "Postgres") {
            REQUIRE_POSTGRES();
            database_ = std::make_unique<ScratchDatabase>(*server_test::PostgresServer());
            url = database_->Url();
        }
        store_ = OpenStore(url, 6, error_);
        ASSERT_NE(store_, nullptr) << error_;
    }

    // A ticket of `player`'s made now, good for two days.
    Ticket NewTicket(const std::string& player, Millis now = kT0) {
        // Ids count up as r_1, r_2 and so on, unique within one test. The check is an EXPECT
        // because ASSERT can't be used in a function that returns a value.
        Ticket ticket;
        ticket.id = "r_" + std::to_string(++tickets_);
        ticket.player = player;
        ticket.kind = "rank";
        ticket.seed = std::string(64, 'a');
        ticket.created = now;
        ticket.expires = now + 48 * kHour;
        EXPECT_TRUE(store_->CreateTicket(ticket));
        return ticket;
    }

    // Starts and finishes a run of `player`'s at `now` that scores `score` on each board.
    FinishStatus Submit(const std::string& player, const std::string& name, int64_t score,
                        Millis now, std::vector<std::string> boards = {"rank"}) {
        // The ticket is made and finished at the same moment, so it can't have expired. One ticket
        // carries the submissions for all the boards, each with the same name and score.
        Ticket ticket = NewTicket(player, now);
        std::vector<Submission> submissions;
        for (auto& board : boards)
            submissions.push_back({board, name, score});
        return store_->FinishTicket(ticket.id, player, now, submissions);
    }

    tests::TempDir files_;
    std::unique_ptr<ScratchDatabase> database_;
    std::unique_ptr<Store> store_;
    std::string error_;
    int tickets_ = 0;
};

// Better first: higher score, then the earlier entry, then the player id in byte order.
bool Better(const Entry& a, const Entry& b) {
    // Negating the score lets one ascending comparison put higher scores first: 2048 and 1024
    // become -2048 and -1024. The comparison is strict, so an entry is never better than itself.
    return std::tuple(-a.score, a.at, a.player) < std::tuple(-b.score, b.at, b.player);
}

// The ranks of a board as a plain count: what every store's lookup must agree with.
struct Model {
    std::map<std::string, Entry> best;  // by player

    // Only a strictly higher score replaces the entry, and then name, score and time change
    // together. An equal score leaves the earlier name and time in place.
    void Submit(const std::string& player, const std::string& name, int64_t score, Millis at) {
        auto it = best.find(player);
        if (it == best.end() || score > it->second.score)
            best[player] = Entry{player, name, score, at};
    }
    // Rows start with rank 0 and get their real rank, counted from 1, after the sort. Player ids
    // are unique in the map, so no two entries compare equal and the order is fully determined.
    std::vector<Row> Sorted() const {
        std::vector<Row> rows;
        for (const auto& [_, e] : best)
            rows.push_back(Row{0, e});
        std::sort(rows.begin(), rows.end(),
                  [](const Row& a, const Row& b) { return Better(a.entry, b.entry); });
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i].rank = static_cast<int64_t>(i) + 1;
        return rows;
    }
    // One more than the number of entries strictly better than the probe, which need not be on the
    // board. The probe's empty name doesn't matter, as Better ignores names. If the probe carries
    // a player's id but a lower score, that player's own entry counts as better.
    int64_t RankOf(int64_t score, Millis at, const std::string& player) const {
        Entry probe{player, "", score, at};
        int64_t better = 0;
        for (const auto& [_, e] : best)
            better += Better(e, probe) ? 1 : 0;
        return better + 1;
    }
};

// Checks every read of `board` against the model.
void ExpectBoardMatches(Store& store, const std::string& board, const Model& model,
                        std::mt19937& random) {
    // A failed ASSERT in this helper ends only the helper; the calling test goes on.
    std::vector<Row> sorted = model.Sorted();
    ASSERT_EQ(store.Players(board), static_cast<int64_t>(sorted.size()));
    for (int limit : {1, 7, 100}) {
        // The limit is capped at the board's size, so a board of 6 asked for 7 or 100 must return
        // just its 6 rows.
        std::vector<Row> top(sorted.begin(),
                             sorted.begin() + std::min<size_t>(sorted.size(), limit));
        EXPECT_EQ(store.Top(board, limit), top) << "limit " << limit;
    }
    for (size_t i = 0; i < sorted.size(); ++i) {
        const Row& row = sorted[i];
        ASSERT_EQ(store.Find(board, row.entry.player), row) << "row " << i;
        // Varies the window with the row: row 0 asks for 5 each way, row 1 for 1, row 2 for 2, and
        // row 4 for 0, which must give the row alone.
        int each = (i % 3 == 0) ? 5 : static_cast<int>(i % 4);
        // The indexes are unsigned, so subtracting past zero would wrap; the window is cut at the
        // top of the board instead. Row 3 with 5 each way runs from 0 up to, but not including, 9,
        // or to the board's end if that comes first.
        size_t from = i >= static_cast<size_t>(each) ? i - each : 0;
        size_t to = std::min(sorted.size(), i + each + 1);
        std::vector<Row> around(sorted.begin() + from, sorted.begin() + to);
        ASSERT_EQ(store.Around(board, row.entry.player, each), around)
            << "around row " << i << ", " << each << " each way";
    }
    // Probes that are no entry: every score near a bucket edge, between times, between players.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sorted.size()) - 1);
    for (int k = 0; k < 40 && !sorted.empty(); ++k) {
        const Entry& e = sorted[pick(random)].entry;
        // The first probe is the entry itself and must get its own rank. Adding "0" to the id
        // makes a player who sorts just behind it at the same score and time. The others move the
        // time back by 1 ms, raise the score by one at a later time, and lower the score by one,
        // where the entry itself ranks ahead of the probe.
        for (auto [score, at, player] :
             {std::tuple(e.score, e.at, e.player), std::tuple(e.score, e.at, e.player + "0"),
              std::tuple(e.score, e.at - 1, std::string("p_")),
              std::tuple(e.score + 1, e.at + 1, e.player),
              std::tuple(e.score - 1, e.at, e.player)}) {
            EXPECT_EQ(store.RankOf(board, score, at, player), model.RankOf(score, at, player))
                << "score " << score << " at " << at << " player " << player;
        }
    }
    // Fixed scores below, on and above 1024, plus 2 to the power 40, which doesn't fit in 32 bits
    // and is higher than any score these tests submit, so its rank must be 1.
    for (int64_t score : {int64_t{0}, int64_t{1023}, int64_t{1024}, int64_t{1025}, int64_t{4096},
                          int64_t{1} << 40}) {
        EXPECT_EQ(store.RankOf(board, score, kT0, "p_m"), model.RankOf(score, kT0, "p_m"))
            << "score " << score;
    }
}

TEST_P(StoreContractTest, PlayersAreFoundByTheirTokenHashAndNothingIsTakenTwice) {
    EXPECT_EQ(store_->Kind(), std::string(GetParam().name) == "Postgres" ? "postgresql" : "sqlite");
    EXPECT_GE(store_->SchemaVersion(), 1);
    EXPECT_TRUE(store_->CreatePlayer("p_1", "hash1", kT0));
    EXPECT_TRUE(store_->CreatePlayer("p_2", "hash2", kT0));
    // A refused call must leave nothing behind: hash3 is looked up below and must find no one,
    // while hash1 must still lead to p_1.
    EXPECT_FALSE(store_->CreatePlayer("p_1", "hash3", kT0)) << "an id taken";
    EXPECT_FALSE(store_->CreatePlayer("p_3", "hash2", kT0)) << "a token hash taken";
    EXPECT_EQ(store_->PlayerByTokenHash("hash1"), "p_1");
    EXPECT_EQ(store_->PlayerByTokenHash("hash2"), "p_2");
    EXPECT_EQ(store_->PlayerByTokenHash("hash3"), std::nullopt);
    EXPECT_EQ(store_->PlayerByTokenHash(""), std::nullopt);
}

TEST_P(StoreContractTest, TicketsComeBackAsMadeAndAnIdIsTakenOnce) {
    Ticket daily{
        "r_d", "p_1", "daily", "daily-2026-12-24", std::string(64, 'f'), kT0, kT0 + 48 * kHour, 0};
    ASSERT_TRUE(store_->CreateTicket(daily));
    EXPECT_EQ(store_->FindTicket("r_d"), daily);
    // Same id, different owner: the call must fail and must not overwrite the stored ticket, which
    // is compared as a whole afterwards.
    Ticket other = daily;
    other.player = "p_2";
    EXPECT_FALSE(store_->CreateTicket(other));
    EXPECT_EQ(store_->FindTicket("r_d"), daily) << "the first ticket stays";
    EXPECT_EQ(store_->FindTicket("r_none"), std::nullopt);

    // Finishing with no submissions still closes the ticket. The only field that may change is
    // finished, which goes from 0 to the time of the finish.
    ASSERT_EQ(store_->FinishTicket("r_d", "p_1", kT0 + kHour, {}), FinishStatus::Done);
    daily.finished = kT0 + kHour;
    EXPECT_EQ(store_->FindTicket("r_d"), daily);
}

TEST_P(StoreContractTest, TicketsExpiredBeforeTheCutAreDroppedOldestFirstAndTheRestStay) {
    // Expiry times around the cut at kT0 + 10 h; one of them finished.
    const struct {
        const char* id;
        Millis expires;
        bool finished;
        // Whether the ticket is gone after both rounds of dropping, not after the first.
        bool dropped;
    } tickets[] = {
        {"r_oldest", kT0 + kHour, false, true},
        {"r_finished", kT0 + 2 * kHour, true, true},
        {"r_old", kT0 + 3 * kHour, false, true},
        {"r_at_the_cut", kT0 + 10 * kHour, false, false},
        {"r_live", kT0 + 48 * kHour, false, false},
    };
    for (const auto& t : tickets) {
        ASSERT_TRUE(store_->CreateTicket(
            {t.id, "p_a", "rank", "", std::string(64, '0'), kT0, t.expires, 0}));
        if (t.finished) {
            // Finished 1 ms after the start, ahead of even the earliest expiry at one hour, so
            // each such finish succeeds.
            ASSERT_EQ(store_->FinishTicket(t.id, "p_a", kT0 + 1, {}), FinishStatus::Done);
        }
    }
    // Three tickets expire before the cut. The first call may take two, those expiring after 1 and
    // 2 hours; the second takes the one at 3 hours and returns 1; a further call finds none. A
    // finished ticket is dropped like an open one, and one expiring exactly at the cut stays.
    EXPECT_EQ(store_->DropTickets(kT0 + 10 * kHour, 2), 2) << "no more than asked";
    EXPECT_EQ(store_->FindTicket("r_oldest"), std::nullopt);
    EXPECT_EQ(store_->FindTicket("r_finished"), std::nullopt);
    EXPECT_TRUE(store_->FindTicket("r_old").has_value()) << "the oldest go first";
    EXPECT_EQ(store_->DropTickets(kT0 + 10 * kHour, 100), 1);
    for (const auto& t : tickets) {
        EXPECT_EQ(store_->FindTicket(t.id).has_value(), !t.dropped) << t.id;
    }
    EXPECT_EQ(store_->DropTickets(kT0 + 10 * kHour, 100), 0);
}

TEST_P(StoreContractTest, AFinishIsDoneOnlyForTheOwnersLiveTicketAndOtherwiseWritesNothing) {
    struct Case {
        const char* what;
        const char* player;   // who finishes
        Millis expiresAfter;  // from the start
        Millis finishAfter;
        bool finishedBefore;
        FinishStatus status;
    };
    // A ticket is live up to, but not including, its expiry: 48 hours less 1 ms is Done, 48 hours
    // sharp is Expired. A ticket that was finished reports Used even after its expiry has passed,
    // so that check takes precedence over the expiry.
    const Case cases[] = {
        {"the owner in time", "p_a", 48 * kHour, kHour, false, FinishStatus::Done},
        {"the last moment before expiry", "p_a", 48 * kHour, 48 * kHour - 1, false,
         FinishStatus::Done},
        {"at the moment it expires", "p_a", 48 * kHour, 48 * kHour, false, FinishStatus::Expired},
        {"after it expired", "p_a", 48 * kHour, 49 * kHour, false, FinishStatus::Expired},
        {"another player", "p_b", 48 * kHour, kHour, false, FinishStatus::Unknown},
        {"finished before", "p_a", 48 * kHour, kHour, true, FinishStatus::Used},
        {"finished before and expired since", "p_a", 48 * kHour, 50 * kHour, true,
         FinishStatus::Used},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one store, so each gets its own board and ticket id; otherwise one
        // case's entry would be counted in the next.
        const std::string board = std::string("daily-") + c.what;
        Ticket ticket{"r_" + board,         "p_a", "daily", board, std::string(64, '0'), kT0,
                      kT0 + c.expiresAfter, 0};
        ASSERT_TRUE(store_->CreateTicket(ticket));
        if (c.finishedBefore) {
            // This first finish submits nothing, so the board is still empty and any entry found
            // below must come from the second finish.
            ASSERT_EQ(store_->FinishTicket(ticket.id, "p_a", kT0 + 1, {}), FinishStatus::Done);
        }
        const Submission submission{board, "Ann", 500};
        EXPECT_EQ(store_->FinishTicket(ticket.id, c.player, kT0 + c.finishAfter, {&submission, 1}),
                  c.status);
        const bool done = c.status == FinishStatus::Done;
        EXPECT_EQ(store_->Players(board), done ? 1 : 0);
        EXPECT_EQ(store_->Find(board, c.player).has_value(), done);
        // A refused finish must not touch the stored time: it stays at kT0 + 1 if the ticket was
        // finished before, and at 0 if it never was.
        EXPECT_EQ(store_->FindTicket(ticket.id)->finished,
                  done ? kT0 + c.finishAfter : (c.finishedBefore ? kT0 + 1 : 0));
    }
    const Submission submission{"daily-x", "Ann", 500};
    // A ticket that doesn't exist gets the same answer as another player's ticket.
    EXPECT_EQ(store_->FinishTicket("r_none", "p_a", kT0, {&submission, 1}), FinishStatus::Unknown);
    EXPECT_EQ(store_->Players("daily-x"), 0);
}

TEST_P(StoreContractTest, EachPlayerKeepsTheirBestAndAnEqualScoreKeepsTheEarlierEntry) {
    struct Step {
        const char* name;
        int64_t score;
        Entry expected;  // the player's entry afterwards
    };
    // The time in each expected entry tells which step set it, as step n runs at kT0 + n. The
    // third step repeats the score 1000 under a new name and must change nothing; the fourth beats
    // it by one and brings its own name and time.
    const Step steps[] = {
        {"Ann", 1000, {"p_a", "Ann", 1000, kT0 + 1}},
        {"Annie", 999, {"p_a", "Ann", 1000, kT0 + 1}},
        {"Annie", 1000, {"p_a", "Ann", 1000, kT0 + 1}},
        {"Anna", 1001, {"p_a", "Anna", 1001, kT0 + 4}},
        {"A", 5000, {"p_a", "A", 5000, kT0 + 5}},
        {"B", 0, {"p_a", "A", 5000, kT0 + 5}},
    };
    Millis now = kT0;
    for (const Step& step : steps) {
        ++now;
        SCOPED_TRACE(std::string(step.name) + " " + std::to_string(step.score));
        ASSERT_EQ(Submit("p_a", step.name, step.score, now, {"rank", "rank-week-2026-12-21"}),
                  FinishStatus::Done);
        for (const char* board : {"rank", "rank-week-2026-12-21"}) {
            // The rank is 1 throughout because p_a is the only player on either board.
            EXPECT_EQ(store_->Find(board, "p_a"), (Row{1, step.expected})) << board;
            EXPECT_EQ(store_->Players(board), 1) << board;
        }
    }
    // A board nobody has submitted to answers as an empty one in every read.
    EXPECT_EQ(store_->Players("rank-week-2026-12-28"), 0) << "another week";
    EXPECT_EQ(store_->Top("rank-week-2026-12-28", 100), std::vector<Row>{});
    EXPECT_EQ(store_->Around("rank-week-2026-12-28", "p_a", 5), std::vector<Row>{});
    EXPECT_EQ(store_->Find("rank-week-2026-12-28", "p_a"), std::nullopt);
}

TEST_P(StoreContractTest, NamesAreKeptExactly) {
    // These hold characters with a meaning in SQL text or in PostgreSQL's array text, such as
    // quotes, backslashes, braces, commas and the word NULL, along with outer spaces, a tab and
    // characters outside ASCII.
    const char* names[] = {"Ann",        " Ann ",    "\"quoted\"", "back\\slash",
                           "{a,b}",      "NULL",     "Zoë 😀 日本", "'; DROP TABLE entries; --",
                           "a,b\",\\\"", "tab\there"};
    int i = 0;
    for (const char* name : names) {
        // A player for each name, so no name replaces another, and scores that rise by one, so the
        // first name must come last in Top.
        std::string player = "p_" + std::to_string(i);
        ASSERT_EQ(Submit(player, name, 100 + i, kT0), FinishStatus::Done) << name;
        EXPECT_EQ(store_->Find("rank", player)->entry.name, name);
        ++i;
    }
    std::vector<Row> top = store_->Top("rank", 100);
    ASSERT_EQ(top.size(), std::size(names));
    EXPECT_EQ(top.back().entry.name, names[0]);
}

TEST_P(StoreContractTest, TiesRankByTimeThenByPlayerId) {
    // Equal scores across a bucket edge and within one.
    Model model;
    // Submitted out of rank order, so a store that returned entries as they were inserted would
    // fail.
    const std::tuple<const char*, int64_t, Millis> entries[] = {
        {"p_c", 1024, kT0 + 5}, {"p_a", 1024, kT0 + 5}, {"p_b", 1024, kT0 + 2},
        {"p_d", 1023, kT0 + 1}, {"p_e", 2048, kT0 + 9}, {"p_B", 1024, kT0 + 5},
    };
    for (auto [player, score, at] : entries) {
        ASSERT_EQ(Submit(player, player, score, at), FinishStatus::Done);
        model.Submit(player, player, score, at);
    }
    std::vector<std::string> order;
    for (const Row& row : store_->Top("rank", 100))
        order.push_back(row.entry.player);
    // p_e leads on score, and p_b is the earliest of the 1024s. The other three tie on score and
    // time and go by id in bytes, where capital B comes before a; a language-aware collation could
    // put p_a first. p_d is last with 1023 although it has the earliest time.
    EXPECT_EQ(order, (std::vector<std::string>{"p_e", "p_b", "p_B", "p_a", "p_c", "p_d"}));
    std::mt19937 random(7);
    ExpectBoardMatches(*store_, "rank", model, random);
}

TEST_P(StoreContractTest, RanksTopAndAroundMatchAPlainCountOnRandomBoards) {
    // A fixed seed, so that a failure comes up again with the same runs.
    std::mt19937 random(2026);
    // Scores crowd a few buckets and spread over many, times collide, players improve.
    std::uniform_int_distribution<int> playerOf(0, 149), wide(0, 9000), narrow(1000, 1060),
        tick(0, 40);
    Model all, week;
    Millis now = kT0;
    // 450 runs over 150 players make about three each, so many runs meet an entry they must either
    // beat or leave alone. Every third score falls between 1000 and 1060, on both sides of 1024.
    for (int i = 0; i < 450; ++i) {
        std::string player = "p_" + std::to_string(playerOf(random));
        int64_t score = (i % 3 == 0) ? narrow(random) : wide(random);
        // Time moves on by 1 ms, except in about one run in 41, which shares its time with the run
        // before.
        now += tick(random) == 0 ? 0 : 1;
        std::vector<std::string> boards = {"rank"};
        if (i % 2 == 0)
            boards.push_back("rank-week-2026-12-21");
        // The name carries the run's number, so keeping the wrong run's entry shows up even where
        // the scores are equal.
        ASSERT_EQ(Submit(player, "n" + std::to_string(i), score, now, boards), FinishStatus::Done);
        all.Submit(player, "n" + std::to_string(i), score, now);
        if (i % 2 == 0)
            week.Submit(player, "n" + std::to_string(i), score, now);
    }
    {
        SCOPED_TRACE("all time");
        ExpectBoardMatches(*store_, "rank", all, random);
    }
    {
        SCOPED_TRACE("week");
        ExpectBoardMatches(*store_, "rank-week-2026-12-21", week, random);
    }
}

TEST_P(StoreContractTest, OneTicketFinishedFromManyThreadsAtOnceIsDoneOnce) {
    constexpr int kThreads = 6;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Ticket ticket = NewTicket("p_a");
        // Indexed by the status's numeric value, so every FinishStatus must be below 4. The
        // counters are atomic because all the threads add to them.
        std::atomic<int> statuses[4] = {};
        // Holds the threads until all have arrived, so that their calls overlap rather than run
        // one after another.
        std::barrier start(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                // Every score of a round beats all those of the round before: round 0 ends at 5
                // and round 1 starts at 100. Whichever thread wins, the player's entry is replaced
                // and the board still has one player.
                const Submission submission{"rank", "T" + std::to_string(t), 100 * round + t};
                start.arrive_and_wait();
                FinishStatus status =
                    store_->FinishTicket(ticket.id, "p_a", kT0 + round, {&submission, 1});
                ++statuses[static_cast<int>(status)];
            });
        }
        for (auto& thread : threads)
            thread.join();
        EXPECT_EQ(statuses[static_cast<int>(FinishStatus::Done)], 1);
        EXPECT_EQ(statuses[static_cast<int>(FinishStatus::Used)], kThreads - 1);
        EXPECT_EQ(store_->Players("rank"), 1);
    }
}

TEST_P(StoreContractTest, ConcurrentFinishesKeepEveryBestAndEveryCountExact) {
    // Several threads improve overlapping players across bucket edges at once.
    constexpr int kThreads = 6, kEach = 40;
    std::vector<std::thread> threads;
    std::barrier start(kThreads);
    std::atomic<int> failures{0};
    std::mutex mutex;
    Model all, week;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Seeded with the thread's number, so each thread's runs are the same every time and
            // only their interleaving varies. Twelve players shared by six threads make them
            // contend for the same entries.
            std::mt19937 random(t);
            std::uniform_int_distribution<int> playerOf(0, 11), score(0, 3000);
            std::vector<std::pair<Ticket, int64_t>> runs;
            for (int i = 0; i < kEach; ++i) {
                std::string player = "p_" + std::to_string(playerOf(random));
                Ticket ticket{"r_" + std::to_string(t) + "_" + std::to_string(i),
                              player,
                              "rank",
                              "",
                              std::string(64, 'a'),
                              kT0,
                              kT0 + kHour,
                              0};
                // Failures are counted here and checked after the join, since a failed ASSERT in a
                // thread would only leave its lambda. Tickets are all made before the barrier,
                // which leaves just the finishes to race.
                if (!store_->CreateTicket(ticket))
                    ++failures;
                runs.push_back({ticket, score(random)});
            }
            start.arrive_and_wait();
            for (size_t i = 0; i < runs.size(); ++i) {
                // This score is the run's value and hides the distribution of the same name.
                const auto& [ticket, score] = runs[i];
                const Submission both[] = {{"rank-week-2026-12-21", "w", score},
                                           {"rank", "n", score}};
                std::span<const Submission> submissions(both);
                // Odd runs drop the first submission, the week's, and go to the all-time board
                // only.
                if (i % 2 == 1)
                    submissions = submissions.subspan(1);
                if (store_->FinishTicket(ticket.id, ticket.player, kT0 + 1, submissions) !=
                    FinishStatus::Done)
                    ++failures;
                // The mutex guards the two models, whose maps can't be changed from several
                // threads at once. Updates may reach a model in another order than they reached
                // the store. That does no harm: every run has the same time and each board a
                // single name, so equal scores make equal entries and only the highest score
                // matters.
                std::lock_guard lock(mutex);
                all.Submit(ticket.player, "n", score, kT0 + 1);
                if (i % 2 == 0)
                    week.Submit(ticket.player, "w", score, kT0 + 1);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Must hold before the boards are compared, because the models take in a run even when its
    // finish failed.
    ASSERT_EQ(failures, 0);
    std::mt19937 random(1);
    {
        SCOPED_TRACE("all time");
        ExpectBoardMatches(*store_, "rank", all, random);
    }
    {
        SCOPED_TRACE("week");
        ExpectBoardMatches(*store_, "rank-week-2026-12-21", week, random);
    }
}

// The last argument turns each parameter into the test name's suffix, such as
// NamesAreKeptExactly/Sqlite. GoogleTest needs these suffixes to be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Stores, StoreContractTest,
                         ::testing::Values(StoreKind{"Sqlite"}, StoreKind{"Postgres"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace server
