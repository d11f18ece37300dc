/*
 * Tests the service by handing it requests directly, without a socket, over a real SQLite file and
 * a catalogue of flat levels. Time is the fixture's `now`, which the service reads through a
 * callback, so a test moves across midnight, a week or an expiry by changing one number. Most
 * tests follow the same path: make a player, start a run, play it locally from the seed in the
 * answer, finish it and read the boards. The last test checks the rules for names on their own.
 */
#include "server/service.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "server/calendar.h"
#include "server/server_support.h"
#include "server/sqlite_store.h"

namespace server {
namespace {

using nlohmann::json;
using test::PlayedRun;

constexpr Millis kHour = 3600 * 1000;

// Milliseconds since the epoch at the given hour of a UTC day. The parsed date is dereferenced
// unchecked, so pass only real dates.
Millis At(const char* date, int hours = 0) {
    return *ParseDate(date) * 24 * kHour + hours * kHour;
}

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        store = SqliteStore::Open(dir.File("s.db"), 2, error);
        ASSERT_TRUE(store) << error;
        // Zeros turn the rate limits off; a test that needs them calls Make again with its own.
        Make({0, 0, 0, 0});
    }
    // Replaces the service but keeps the store, so players and boards carry over. The clock
    // callback reads `now` at each call, so changing the member takes effect at once.
    void Make(Limits limits) {
        service = std::make_unique<Service>(
            *store, levels, [this] { return now; }, limits);
    }

    Response Call(const std::string& method, const std::string& target,
                  const std::string& body = "", const std::string& token = "",
                  const std::string& address = "192.0.2.1") {
        Request r;
        r.method = method;
        r.target = target;
        r.body = body;
        // An empty token sends no authorization at all instead of an empty Bearer, which is how
        // the missing token case is made.
        r.authorization = token.empty() ? "" : "Bearer " + token;
        r.address = address;
        return service->Handle(r);
    }
    static json Body(const Response& r) { return json::parse(r.body); }

    // A new player's id and token.
    std::pair<std::string, std::string> NewPlayer() {
        const Response r = Call("POST", "/v1/players");
        EXPECT_EQ(r.status, 201) << r.body;
        const json j = Body(r);
        return {j["player"], j["token"]};
    }
    // "rank" and "daily" are the boards a run can be started for. The answer holds the run id, the
    // seed and the levels that the helpers below need.
    json Start(const std::string& token, const std::string& board = "rank") {
        const Response r = Call("POST", "/v1/runs/start", json{{"board", board}}.dump(), token);
        EXPECT_EQ(r.status, 201) << r.body;
        return Body(r);
    }
    // Plays the whole pack of three by default. A smaller count gives a shorter run that the
    // service still accepts, as long as the levels it contains are played to their end.
    PlayedRun PlayRanked(const json& start, int count = 3) {
        return test::PlayRanked(levels.Rank(),
                                *rules::Seed::Parse(start["seed"].get<std::string>()), count);
    }
    // Takes the body as text, so a test can send one that was altered or does not belong to this
    // run.
    Response Finish(const json& start, const std::string& token, const std::string& body) {
        return Call("POST", "/v1/runs/" + start["run"].get<std::string>() + "/finish", body, token);
    }
    json Board(const std::string& name, const std::string& query = "") {
        const Response r = Call("GET", "/v1/boards/" + name + query);
        EXPECT_EQ(r.status, 200) << r.body;
        return Body(r);
    }

    // The service works on the store, the levels and `now`, so it is declared last and destroyed
    // first. The folder is declared first and so outlives the open database in it.
    test::TempDir dir;
    std::unique_ptr<SqliteStore> store;
    Catalogue levels = test::FlatCatalogue(3, 20);
    // A Wednesday.
    Millis now = At("2026-12-23", 12);
    std::unique_ptr<Service> service;
};

TEST_F(ServiceTest, AnHonestRankedRunIsRankedWithItsScoreOnBothBoards) {
    const auto [ann, annToken] = NewPlayer();
    const auto [bo, boToken] = NewPlayer();
    EXPECT_NE(ann, bo);
    // A player id is "p_" and 32 more characters, the form that the `around` query at the end of
    // this test uses.
    EXPECT_EQ(ann.size(), 34u);
    EXPECT_EQ(annToken.size(), 64u);

    const json start = Start(annToken);
    EXPECT_EQ(start["levels"].size(), 3u);
    EXPECT_EQ(start["levels"][1]["hash"], levels.Rank()[1].hash);
    // The run started on the 23rd at 12:00 and lasts 48 hours.
    EXPECT_EQ(start["expires"], "2026-12-25T12:00:00Z");
    const PlayedRun run = PlayRanked(start);
    ASSERT_EQ(run.end, rules::End::Won);
    ASSERT_EQ(run.runs.size(), 3u);
    // The spaces around the name are there to be trimmed: the boards below show plain "Ann".
    const Response done = Finish(start, annToken, test::FinishBody("  Ann  ", run.score, run));
    ASSERT_EQ(done.status, 200) << done.body;
    // The 23rd is a Wednesday, so the weekly board carries the date of Monday the 21st.
    EXPECT_EQ(Body(done), (json{{"board", "rank"},
                                {"score", run.score},
                                {"rank", 1},
                                {"players", 1},
                                {"week", {{"board", "rank-week-2026-12-21"}, {"rank", 1}}}}));

    // A shorter run ranks below it.
    const json second = Start(boToken);
    // One level instead of three. The score is carried from level to level, so stopping early
    // leaves it lower, which the ASSERT below makes sure of before the ranks are compared.
    const PlayedRun shorter = PlayRanked(second, 1);
    ASSERT_LT(shorter.score, run.score);
    const Response boDone = Finish(second, boToken, test::FinishBody("Bo", shorter.score, shorter));
    ASSERT_EQ(boDone.status, 200) << boDone.body;
    EXPECT_EQ(Body(boDone)["rank"], 2);
    EXPECT_EQ(Body(boDone)["players"], 2);

    // The limit cuts `top` to one row while `around` still shows both players. Only the row of the
    // player asked for has "me".
    const json top = Board("rank", "?limit=1&around=" + bo);
    EXPECT_EQ(top["board"], "rank");
    EXPECT_EQ(top["players"], 2);
    EXPECT_EQ(top["top"],
              (json{{{"rank", 1}, {"name", "Ann"}, {"score", run.score}, {"player", ann}}}));
    EXPECT_EQ(top["around"],
              (json{{{"rank", 1}, {"name", "Ann"}, {"score", run.score}, {"player", ann}},
                    {{"rank", 2},
                     {"name", "Bo"},
                     {"score", shorter.score},
                     {"player", bo},
                     {"me", true}}}));
    EXPECT_EQ(Board("rank-week")["board"], "rank-week-2026-12-21");
    EXPECT_EQ(Board("rank-week")["top"].size(), 2u);
    // An id of the right form that belongs to nobody gives an empty list, not an error.
    EXPECT_EQ(Board("rank", "?around=p_00000000000000000000000000000000")["around"], json::array());
}

TEST_F(ServiceTest, ARefusedFinishSaysWhyAndLeavesBoardsAndRunAsTheyWere) {
    const auto [ann, token] = NewPlayer();
    const auto [other, otherToken] = NewPlayer();
    const json start = Start(token);
    const PlayedRun run = PlayRanked(start);
    // The changes below index the third level, so the run has to have won its way there.
    ASSERT_EQ(run.runs.size(), 3u);
    const std::string id = start["run"];
    using Change = std::function<void(PlayedRun&, int& score, std::string& name)>;
    // -1 in `level` or `move` means that the answer must not carry that field; a missing field is
    // read as -1 when they are compared.
    struct Case {
        const char* what;
        Change change;
        int status;
        const char* error;
        const char* why = nullptr;
        int level = -1;
        int move = -1;
    };
    // Each change alters one thing in an honest finish, so the reason in the answer can only come
    // from that. Where a case gives a level or a move, it is the zero-based position the answer
    // has to point at.
    const Case cases[] = {
        {"a forged score", [](PlayedRun&, int& s, std::string&) { s += 3; }, 422, "refused",
         "score_mismatch"},
        {"a card tapped twice",
         [](PlayedRun& r, int&, std::string&) {
             // Both taps are on the second level. The first of them is still legal, so the answer
             // names move 5, where the card is already gone.
             r.runs[1].moves[5].card = r.runs[1].moves[4].card;
         },
         422, "refused", "illegal_move", 1, 5},
        {"a tap too soon",
         [](PlayedRun& r, int&, std::string&) {
             // Moves 2 and 3 were at 1.4 and 1.8 s; move 3 now comes at 1.42 s. The card is still
             // a legal choice, so only the time can be refused.
             r.runs[0].moves[3].time = r.runs[0].moves[2].time + 0.02;
         },
         422, "refused", "too_fast", 0, 3},
        {"another copy of a level",
         [](PlayedRun& r, int&, std::string&) { r.hashes[2] = std::string(64, 'e'); }, 422,
         "refused", "level_hash", 2},
        {"a carried score raised",
         [](PlayedRun& r, int&, std::string&) { r.runs[2].setup.score += 30; }, 422, "refused",
         "setup_mismatch", 2},
        {"the deal of another seed",
         [](PlayedRun& r, int&, std::string&) { r.runs[0].seed = rules::Seed::FromNumber(1); }, 422,
         "refused", "setup_mismatch", 0},
        {"a run left before its end",
         [](PlayedRun& r, int&, std::string&) { r.runs[2].moves.resize(4); }, 422, "refused",
         "not_ended", 2},
        {"more levels than the pack",
         [](PlayedRun& r, int&, std::string&) {
             // The hash is repeated along with the run because FinishBody reads both by index. The
             // result is four levels where the pack has three.
             r.runs.push_back(r.runs[2]);
             r.hashes.push_back(r.hashes[2]);
         },
         422, "refused", "bad_run"},
        {"an empty name", [](PlayedRun&, int&, std::string& n) { n = "   "; }, 422, "refused",
         "bad_name"},
        {"a long name", [](PlayedRun&, int&, std::string& n) { n = std::string(17, 'x'); }, 422,
         "refused", "bad_name"},
    };
    for (const Case& c : cases) {
        // A fresh copy each time, so that no change reaches the next case. All of them are sent
        // for the same run id, which works only while a refusal leaves the run open.
        PlayedRun changed = run;
        int score = run.score;
        std::string name = "Ann";
        c.change(changed, score, name);
        const Response r = Finish(start, token, test::FinishBody(name, score, changed));
        ASSERT_EQ(r.status, c.status) << c.what << ": " << r.body;
        const json j = Body(r);
        EXPECT_EQ(j["error"], c.error) << c.what;
        EXPECT_FALSE(j["reason"].get<std::string>().empty()) << c.what;
        if (c.why) {
            EXPECT_EQ(j["why"], c.why) << c.what << ": " << j["reason"];
        }
        EXPECT_EQ(j.value("level", -1), c.level) << c.what;
        EXPECT_EQ(j.value("move", -1), c.move) << c.what;
        EXPECT_EQ(Board("rank")["players"], 0) << c.what;
        EXPECT_EQ(Board("rank-week")["players"], 0) << c.what;
    }
    // A run text that does not read, a body that is no run, and requests not the run's own.
    const std::string honest = test::FinishBody("Ann", run.score, run);
    // The body stays valid JSON and only the run text inside it is broken, so the answer is 422.
    // Broken JSON or a score of the wrong type gives 400 in the cases below.
    json garbled = json::parse(honest);
    garbled["levels"][0]["run"] = "mode rank\nnumber zero\n";
    // The token is judged apart from the run: a missing or unknown one gives 401. A valid token
    // for someone else's run gets the same 404 as a run that does not exist, so the answer does
    // not tell the two apart.
    const struct {
        const char* what;
        std::string path;
        std::string body;
        std::string token;
        int status;
        const char* error;
    } requests[] = {
        {"a run text that does not read", "/v1/runs/" + id + "/finish", garbled.dump(), token, 422,
         "refused"},
        {"no JSON", "/v1/runs/" + id + "/finish", "{\"name\":", token, 400, "bad_request"},
        {"a score in words", "/v1/runs/" + id + "/finish",
         R"({"name":"Ann","score":"many","levels":[]})", token, 400, "bad_request"},
        {"no token", "/v1/runs/" + id + "/finish", honest, "", 401, "unauthorized"},
        {"an unknown token", "/v1/runs/" + id + "/finish", honest, std::string(64, 'f'), 401,
         "unauthorized"},
        {"another player's run", "/v1/runs/" + id + "/finish", honest, otherToken, 404,
         "not_found"},
        {"no such run", "/v1/runs/r_00000000000000000000000000000000/finish", honest, token, 404,
         "not_found"},
    };
    for (const auto& q : requests) {
        const Response r = Call("POST", q.path, q.body, q.token);
        EXPECT_EQ(r.status, q.status) << q.what << ": " << r.body;
        EXPECT_EQ(Body(r)["error"], q.error) << q.what;
        EXPECT_EQ(Board("rank")["players"], 0) << q.what;
    }
    // None of it used the run up: the honest finish still counts, once.
    EXPECT_EQ(Finish(start, token, honest).status, 200);
    // The very same body a second time gets 409, and the board still counts one player.
    const Response again = Finish(start, token, honest);
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(Body(again)["error"], "run_used");
    EXPECT_EQ(Board("rank")["players"], 1);
}

TEST_F(ServiceTest, ARunExpiresFortyEightHoursAfterItStarts) {
    const auto [p, token] = NewPlayer();
    const json start = Start(token);
    const PlayedRun run = PlayRanked(start, 1);
    // One millisecond short of the 48 hours. The run started now is only 1 ms old when the first
    // one expires, and serves as the counterpart that is still accepted.
    now += 48 * kHour - 1;
    const json early = Start(token);
    // Now exactly 48 hours have passed and the run is refused already, so its last valid moment is
    // one millisecond earlier.
    now += 1;
    const Response late = Finish(start, token, test::FinishBody("P", run.score, run));
    EXPECT_EQ(late.status, 410);
    EXPECT_EQ(Body(late)["error"], "run_expired");
    EXPECT_EQ(Board("rank")["players"], 0);
    const PlayedRun second = PlayRanked(early, 1);
    EXPECT_EQ(Finish(early, token, test::FinishBody("P", second.score, second)).status, 200);
}

// Run ids nobody finished are kept a week past their time, so a late finish still hears that
// it expired, and are then swept out by a later start.
TEST_F(ServiceTest, ExpiredRunsAreSweptAWeekAfterTheirTime) {
    const auto [p, token] = NewPlayer();
    const json old = Start(token);
    const json finished = Start(token);
    const PlayedRun run = PlayRanked(finished, 1);
    ASSERT_EQ(Finish(finished, token, test::FinishBody("P", run.score, run)).status, 200);
    const auto id = [](const json& start) { return start["run"].get<std::string>(); };

    // An hour before the run may be removed. The start that follows is what does the sweeping, and
    // it has to leave this run in place.
    now += kTicketMillis + kKeepExpiredMillis - kHour;
    Start(token);
    EXPECT_TRUE(store->FindTicket(id(old)).has_value()) << "not a week past its time yet";
    // The moves were played for the other run, which does not matter here: an expired run is
    // answered with 410 before they could count.
    EXPECT_EQ(Finish(old, token, test::FinishBody("P", run.score, run)).status, 410);

    // One millisecond past the expiry plus the time expired runs are kept. Nothing is removed
    // until the next start.
    now += kHour + 1;
    const json late = Start(token);
    EXPECT_EQ(store->FindTicket(id(old)), std::nullopt);
    // A finished run is swept by the same age, so from then on its id is unknown. Its score lives
    // on the board and stays.
    EXPECT_EQ(store->FindTicket(id(finished)), std::nullopt);
    EXPECT_TRUE(store->FindTicket(id(late)).has_value());
    // The same finish that got 410 before now gets 404, as the service no longer knows the run.
    EXPECT_EQ(Finish(old, token, test::FinishBody("P", run.score, run)).status, 404);
    EXPECT_EQ(Board("rank")["players"], 1) << "the board keeps what the run put on it";
}

TEST_F(ServiceTest, TheWeeklyBoardRestartsOnMondayAtMidnightUtc) {
    const auto [p, token] = NewPlayer();
    // Sunday, the last millisecond of the week.
    now = At("2026-12-28") - 1;
    const json start = Start(token);
    const PlayedRun run = PlayRanked(start, 1);
    ASSERT_EQ(Finish(start, token, test::FinishBody("P", run.score, run)).status, 200);
    EXPECT_EQ(Board("rank-week")["board"], "rank-week-2026-12-21");
    EXPECT_EQ(Board("rank-week")["players"], 1);

    // Exactly midnight belongs to the new week. The plain name "rank-week" now leads to an empty
    // board, while the old one can still be read under its date.
    now += 1;
    EXPECT_EQ(Board("rank-week")["board"], "rank-week-2026-12-28");
    EXPECT_EQ(Board("rank-week")["players"], 0);
    EXPECT_EQ(Board("rank-week-2026-12-21")["players"], 1);
    EXPECT_EQ(Board("rank")["players"], 1);
    // A run started last week and finished this one counts on this week's board.
    const json next = Start(token);
    const PlayedRun more = PlayRanked(next, 2);
    const Response done = Finish(next, token, test::FinishBody("P", more.score, more));
    ASSERT_EQ(done.status, 200) << done.body;
    EXPECT_EQ(Body(done)["week"]["board"], "rank-week-2026-12-28");
    EXPECT_EQ(Board("rank-week")["players"], 1);
    // The same player has since finished another run, and last week's board still shows the score
    // it closed with.
    EXPECT_EQ(Board("rank-week-2026-12-21")["top"][0]["score"], run.score);
}

TEST_F(ServiceTest, TheDailyChallengeIsTheSameAllDayAndCountsOnItsOwnBoard) {
    const json today = Body(Call("GET", "/v1/daily"));
    EXPECT_EQ(today["date"], "2026-12-23");
    EXPECT_EQ(today["board"], "daily-2026-12-23");
    EXPECT_EQ(today["mode"], "adventure");
    // From 12:00 to 23:00 the whole answer stays the same. The next hour reaches midnight and
    // brings a new date and seed, after which the clock is put back to 23:00 on the 23rd for the
    // run below.
    now += 11 * kHour;
    EXPECT_EQ(Body(Call("GET", "/v1/daily")), today) << "the same until midnight";
    now += kHour;
    const json tomorrow = Body(Call("GET", "/v1/daily"));
    EXPECT_EQ(tomorrow["date"], "2026-12-24");
    EXPECT_NE(tomorrow["seed"], today["seed"]);
    now -= kHour;

    const int number = today["number"];
    // The number is used as an index into the Adventure levels on the next line, and daily levels
    // start no earlier than kFirstDailyLevel.
    ASSERT_GE(number, Catalogue::kFirstDailyLevel);
    const LevelFile& level = levels.Adventure()[size_t(number)];
    EXPECT_EQ(today["level"], level.name);
    EXPECT_EQ(today["hash"], level.hash);
    EXPECT_EQ(today["kinds"], level.kinds);

    const auto [p, token] = NewPlayer();
    const json start = Start(token, "daily");
    // The run gets the seed of the day, so each player who starts the daily that day has the same
    // deal.
    EXPECT_EQ(start["seed"], today["seed"]);
    EXPECT_EQ(start["board"], "daily-2026-12-23");
    EXPECT_EQ(start["levels"], (json{{{"number", number}, {"hash", level.hash}}}));
    const PlayedRun run =
        test::PlayDaily(level, *rules::Seed::Parse(today["seed"].get<std::string>()), number);
    ASSERT_NE(run.end, rules::End::Playing);
    // Finished after midnight: it still counts on the day it was dealt for.
    now += 2 * kHour;
    const Response done = Finish(start, token, test::FinishBody("Day", run.score, run));
    ASSERT_EQ(done.status, 200) << done.body;
    // Unlike a ranked finish, the answer has no "week": a daily run counts on one board only.
    EXPECT_EQ(
        Body(done),
        (json{{"board", "daily-2026-12-23"}, {"score", run.score}, {"rank", 1}, {"players", 1}}));
    EXPECT_EQ(Board("daily-2026-12-23")["players"], 1);
    EXPECT_EQ(Board("daily")["board"], "daily-2026-12-24");
    EXPECT_EQ(Board("daily")["players"], 0);
    EXPECT_EQ(Board("rank")["players"], 0);

    // A ranked run's levels are not the daily's.
    const json other = Start(token, "daily");
    // Limited to one level so that the number of levels fits a daily run. Ranked levels have 45
    // cards and Adventure ones 30, so their hashes differ and the hash is what gets refused.
    const PlayedRun ranked = PlayRanked(Start(token), 1);
    const Response wrong = Finish(other, token, test::FinishBody("Day", ranked.score, ranked));
    EXPECT_EQ(wrong.status, 422);
    EXPECT_EQ(Body(wrong)["why"], "level_hash");
}

TEST_F(ServiceTest, RoutesAndQueriesOutsideTheContractAreRefused) {
    const auto [p, token] = NewPlayer();
    // All cases are sent with a valid token, so none of the refusals is about the player. A board
    // that cannot exist gives 404, such as a week named after a Tuesday or the 30th of February,
    // while a bad query or body on a known route gives 400. The limit runs from 1 to 100.
    const struct {
        const char* method;
        const char* target;
        const char* body;
        int status;
        const char* error;
    } cases[] = {
        {"GET", "/v1/players", "", 404, "not_found"},
        {"POST", "/v1/boards/rank", "", 404, "not_found"},
        {"GET", "/v1/nothing", "", 404, "not_found"},
        {"GET", "/v1/boards/weekly", "", 404, "not_found"},
        {"GET", "/v1/boards/rank-week-2026-12-22", "", 404, "not_found"},
        {"GET", "/v1/boards/daily-2026-02-30", "", 404, "not_found"},
        {"GET", "/v1/boards/rank?limit=0", "", 400, "bad_request"},
        {"GET", "/v1/boards/rank?limit=101", "", 400, "bad_request"},
        {"GET", "/v1/boards/rank?limit=ten", "", 400, "bad_request"},
        {"GET", "/v1/boards/rank?around=me", "", 400, "bad_request"},
        {"GET", "/v1/boards/rank?around=%zz", "", 400, "bad_request"},
        {"POST", "/v1/players", "[1]", 400, "bad_request"},
        {"POST", "/v1/runs/start", R"({"board":"weekly"})", 400, "bad_request"},
        {"POST", "/v1/runs/start", "", 400, "bad_request"},
        {"POST", "/v1/runs/start",
         "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]", 400, "bad_request"},
    };
    for (const auto& c : cases) {
        const Response r = Call(c.method, c.target, c.body, token);
        EXPECT_EQ(r.status, c.status) << c.method << " " << c.target << ": " << r.body;
        EXPECT_EQ(Body(r)["error"], c.error) << c.target;
    }
    // The highest limit that is allowed. A valid board without scores is answered with an empty
    // list, and the two dated boards below show that this holds for past days and weeks too.
    EXPECT_EQ(Board("rank", "?limit=100")["top"], json::array());
    EXPECT_EQ(Board("daily-2026-12-01")["board"], "daily-2026-12-01");
    EXPECT_EQ(Board("rank-week-2026-11-30")["board"], "rank-week-2026-11-30");
    const Response health = Call("GET", "/healthz");
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(Body(health), (json{{"ok", true}, {"store", "sqlite"}, {"version", 2}}));
    // IsApi takes the target with its query still attached. "/v1x" shows that the slash after v1
    // is part of the match.
    EXPECT_TRUE(Service::IsApi("/v1/boards/rank?limit=3"));
    EXPECT_TRUE(Service::IsApi("/healthz"));
    EXPECT_FALSE(Service::IsApi("/index.html"));
    EXPECT_FALSE(Service::IsApi("/v1x"));
}

TEST_F(ServiceTest, TooManyRequestsAreAnswered429UntilTheBucketRefills) {
    // An address may send two requests at once and regains one a second; a player has room for
    // one. The third request is therefore refused, with one second to wait.
    Make({1, 2, 1, 1});
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Call("GET", "/v1/daily").status, 200) << i;
    const Response limited = Call("GET", "/v1/daily");
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(Body(limited)["error"], "rate_limited");
    EXPECT_EQ(limited.retryAfter, 1);
    EXPECT_EQ(Call("GET", "/v1/daily", "", "", "192.0.2.9").status, 200) << "another address";
    EXPECT_EQ(Call("GET", "/healthz").status, 200) << "the health check is never limited";
    // Moving the clock by one second gives back exactly one request, with no real waiting.
    now += 1000;
    EXPECT_EQ(Call("GET", "/v1/daily").status, 200);

    // Per player, whatever address a request comes from.
    Make({0, 0, 1, 1});
    const auto [p, token] = NewPlayer();
    const auto [q, other] = NewPlayer();
    EXPECT_EQ(Call("POST", "/v1/runs/start", R"({"board":"rank"})", token, "192.0.2.2").status,
              201);
    const Response second =
        Call("POST", "/v1/runs/start", R"({"board":"rank"})", token, "192.0.2.3");
    EXPECT_EQ(second.status, 429);
    EXPECT_GE(second.retryAfter, 1);
    EXPECT_EQ(Call("POST", "/v1/runs/start", R"({"board":"rank"})", other).status, 201);
}

TEST(NameTest, ANameIsOneToSixteenPrintableCharactersOnceTrimmed) {
    // Trimming comes before counting, so 16 letters between spaces fit. Characters are counted,
    // not bytes: 16 apples take 64 bytes and pass, 17 do not. Control characters are refused,
    // U+0085 in two bytes included, and so are bytes that are not valid UTF-8, such as overlong
    // forms and surrogates. Quotes and semicolons are ordinary characters and come back unchanged.
    const struct {
        std::string given;
        std::optional<std::string> kept;
    } cases[] = {
        {"Ann", "Ann"},
        {"  Ann Lee  ", "Ann Lee"},
        {"", std::nullopt},
        {"    ", std::nullopt},
        {std::string(16, 'x'), std::string(16, 'x')},
        {std::string(17, 'x'), std::nullopt},
        {" " + std::string(16, 'x') + " ", std::string(16, 'x')},
        {"Zoë 🌙", "Zoë 🌙"},
        {"🍎🍎🍎🍎🍎🍎🍎🍎🍎🍎🍎🍎🍎🍎🍎🍎", "🍎🍎🍎🍎🍎🍎🍎🍎🍎🍎🍎🍎🍎🍎🍎🍎"},
        {"🍎🍎🍎🍎🍎🍎🍎🍎🍎🍎🍎🍎🍎🍎🍎🍎🍎", std::nullopt},
        {"Ann\tLee", std::nullopt},
        {"Ann\nLee", std::nullopt},
        {std::string("A\0B", 3), std::nullopt},
        {"A\x7f", std::nullopt},
        {"A\xc2\x85", std::nullopt},
        {"\xff\xfe", std::nullopt},
        {"\xc0\xaf", std::nullopt},
        {"\xed\xa0\x80", std::nullopt},
        {"'; DROP TABLE x", "'; DROP TABLE x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckName(c.given), c.kept) << c.given;
}

}  // namespace
}  // namespace server
