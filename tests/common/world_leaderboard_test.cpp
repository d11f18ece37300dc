/*
 * Checks the leaderboard service against a fake store, HTTP client and timer, so that each answer,
 * failure and wait is played by hand. A finished run goes into a queue in the store, is sent from
 * there, and leaves it when the server's answer settles it. Tickets fetched ahead carry the seed
 * that deals a run, and the daily challenge also needs one whose seed matches. Since the state
 * lives in the store, building a second service over it stands for restarting the game.
 */
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "common/world_leaderboard.h"
#include "engine/core/logger.h"
#include "platform/fake/fake_platform.h"

namespace game {
namespace {

using platform::HttpRequest;
using platform::HttpResponse;
using platform::MakeResponse;
using Json = nlohmann::json;

// Has no slash at its end, because the expected paths are appended to it and begin with one.
constexpr const char* kServer = "http://127.0.0.1:8787";
// 2026-12-24T10:00:00Z.
constexpr int64_t kNow = 1798106400;
const std::string kSeedA(64, 'a');
// The leading zeros matter: the seed's text is compared again after parsing, and must still have
// all 64 digits.
const std::string kSeedB = std::string(63, '0') + "7";

// By default the ticket ends two days after kNow, far enough ahead to be used.
std::string TicketAnswer(const std::string& run, const std::string& seed,
                         const std::string& expires = "2026-12-26T10:00:00Z") {
    return Json({{"run", run}, {"seed", seed}, {"expires", expires}, {"levels", Json::array()}})
        .dump();
}

// The number 7 and the 6 kinds come back in the run that this challenge deals. The seed must equal
// the daily ticket's, or the ticket cannot deal it.
std::string DailyAnswer(const std::string& date, const std::string& seed) {
    return Json({{"date", date},
                 {"board", "daily-" + date},
                 {"mode", "adventure"},
                 {"number", 7},
                 {"level", "adventure/007.json"},
                 {"hash", std::string(64, 'c')},
                 {"kinds", 6},
                 {"seed", seed}})
        .dump();
}

// The service over the fake store, client and timer, with the clock at kNow. `Make` builds a
// fresh service over the same store, as the next start of the game does.
class WorldLeaderboardTest : public ::testing::Test {
protected:
    // The switch is static and outlives the test, so the destructor has to turn it on again for
    // those that follow.
    WorldLeaderboardTest() { engine::Logger::SetStderr(false); }
    ~WorldLeaderboardTest() override { engine::Logger::SetStderr(true); }

    // Pass an empty address for a service without a server, which sends nothing.
    WorldLeaderboard& Make(const std::string& fixed = kServer) {
        // The old service must go first. Assigning alone would build the new one while the old one
        // still lived over the same store, which no restart of the game does.
        world.reset();
        world = std::make_unique<WorldLeaderboard>(fake.preferences, &fake.http, fake.timer,
                                                   [this] { return now; });
        world->Configure(fixed, "");
        return *world;
    }
    // A player the server knows.
    void Registered() {
        // Written straight to the store, so that the next Make finds a known player and does not
        // register one.
        fake.preferences.SetString(WorldLeaderboard::playerKey, "p_1");
        fake.preferences.SetString(WorldLeaderboard::tokenKey, "secret-token");
    }
    // Pushes through a queue object of its own over the same store, as if an earlier start had
    // left the run there. The service sends it at the next Make or Kick.
    void Queue(const std::string& run) {
        RunQueue(fake.preferences)
            .Push(world::StoreFinished({run, "rank", "{\"name\":\"Ann\",\"score\":5}"}));
    }
    // The finish requests sent for each run, in order.
    std::vector<std::string> Finished() const {
        std::vector<std::string> runs;
        // The fake keeps answered requests too, so a run sent twice is listed twice.
        for (const HttpRequest& r : fake.http.requests) {
            const std::string prefix = std::string(kServer) + "/v1/runs/";
            // The 7 is the length of "/finish". The size test comes first, so the subtraction
            // cannot wrap round and the run's name is never empty: "/v1/runs/r_1/finish" gives
            // "r_1", while "/v1/runs/start" is passed over.
            if (r.url.rfind(prefix, 0) == 0 && r.url.size() > prefix.size() + 7 &&
                r.url.compare(r.url.size() - 7, 7, "/finish") == 0)
                runs.push_back(r.url.substr(prefix.size(), r.url.size() - prefix.size() - 7));
        }
        return runs;
    }
    // False when no request is open, so a test that asserts this may use Next() right after it.
    bool NextIs(const std::string& method, const std::string& path) const {
        const HttpRequest* next = fake.http.Next();
        return next && next->method == method && next->url == std::string(kServer) + path;
    }

    // Declared before `world` and therefore destroyed after it, since the service is built over
    // this store, client and timer.
    platform::FakePlatform fake;
    int64_t now = kNow;
    std::unique_ptr<WorldLeaderboard> world;
};

TEST_F(WorldLeaderboardTest, EachAnswerToAFinishedRunKeepsOrDropsIt) {
    struct Case {
        const char* name;
        std::optional<int> status;  // nothing: a network error
        bool kept;
    };
    // An answer that settles the run drops it, even a refusal, because sending the same run again
    // would change nothing. Only 429, the server errors and a missing network leave it in the
    // queue.
    const Case cases[] = {
        {"recorded", 200, false},
        {"recorded before, the answer lost", 409, false},
        {"refused by the replay", 422, false},
        {"a bad request", 400, false},
        {"too large", 413, false},
        {"expired", 410, false},
        {"too many requests", 429, true},
        {"a server error", 500, true},
        {"a server away", 503, true},
        {"no network", std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Store and client start afresh for each case, but the timer does not.
        fake.preferences.RemoveAll();
        fake.http = {};
        Registered();
        Queue("r_1");
        Make();
        ASSERT_TRUE(NextIs("POST", "/v1/runs/r_1/finish"));
        const HttpRequest& sent = *fake.http.Next();
        // The stored text is the request's body, sent unchanged.
        EXPECT_EQ(sent.body, "{\"name\":\"Ann\",\"score\":5}");
        EXPECT_NE(
            std::find(sent.headers.begin(), sent.headers.end(),
                      std::pair<std::string, std::string>("Authorization", "Bearer secret-token")),
            sent.headers.end());
        // Timers from earlier cases may still be pending, so the check below counts from here and
        // not from zero.
        const size_t timers = fake.timer.PendingCount();
        if (c.status)
            fake.http.Answer(*c.status, "{\"error\":\"x\",\"reason\":\"y\"}");
        else
            fake.http.Fail();
        EXPECT_EQ(world->Queue().Size(), c.kept ? 1 : 0);
        // A kept run waits for a retry and is sent again when it comes; nothing else goes out.
        EXPECT_EQ(fake.http.OpenCount(), 0u);
        EXPECT_EQ(fake.timer.PendingCount(), timers + (c.kept ? 1 : 0));
        // The longest wait also covers the first one, so a kept run has gone out a second time by
        // now.
        fake.timer.Advance(WorldLeaderboard::kLongestRetry);
        EXPECT_EQ(Finished().size(), c.kept ? 2u : 1u);
    }
}

// The waits are 2 seconds after the network error and 4 after the 503. The 429 names 120 itself,
// and that replaces the 8 that doubling once more would give.
TEST_F(WorldLeaderboardTest, RetriesWaitLongerEachTimeAndAsLongAsTheServerAsks) {
    Registered();
    Queue("r_1");
    Make();
    fake.http.Fail();
    fake.timer.Advance(WorldLeaderboard::kFirstRetry);
    fake.http.Answer(503);
    fake.timer.Advance(2 * WorldLeaderboard::kFirstRetry);
    fake.http.Answer(429, "", {{"retry-after", "120"}});
    // One second short of the server's 120, nothing may go out yet.
    fake.timer.Advance(119);
    EXPECT_EQ(fake.http.OpenCount(), 0u);
    fake.timer.Advance(1);
    ASSERT_TRUE(NextIs("POST", "/v1/runs/r_1/finish"));
    fake.http.Answer(200, "{\"board\":\"rank\",\"score\":5,\"rank\":1,\"players\":1}");
    EXPECT_TRUE(world->Queue().Empty());
    EXPECT_EQ(fake.timer.Delays(), (std::vector<double>{2, 4, 120}));
}

TEST_F(WorldLeaderboardTest, RunsGoOutOneAtATimeInTheOrderTheyEnded) {
    Registered();
    for (const char* run : {"r_1", "r_2", "r_3"})
        Queue(run);
    Make();
    // Three runs are queued, but only the first is on its way.
    EXPECT_EQ(fake.http.OpenCount(), 1u);
    fake.http.Answer(200);
    // The second is kept through a failure, and the third waits behind it.
    ASSERT_TRUE(NextIs("POST", "/v1/runs/r_2/finish"));
    fake.http.Fail();
    EXPECT_EQ(fake.http.OpenCount(), 0u);
    fake.timer.Advance(WorldLeaderboard::kFirstRetry);
    // Answers the second try of r_2, which lets r_3 go; the next line answers that one.
    fake.http.Answer(200);
    fake.http.Answer(200);
    EXPECT_EQ(Finished(), (std::vector<std::string>{"r_1", "r_2", "r_2", "r_3"}));
    EXPECT_TRUE(world->Queue().Empty());
}

// The game dies after the server recorded the run and before the run left the queue: the next
// start sends it again, once, and the server's "already recorded" ends it.
TEST_F(WorldLeaderboardTest, AKillBeforeTheRemovalSendsTheRunOnceMore) {
    Registered();
    Queue("r_1");
    Make();
    ASSERT_TRUE(NextIs("POST", "/v1/runs/r_1/finish"));
    // Destroys the first service while its request is still open. The new one finds r_1 in the
    // store and sends it at once, so the fake now holds two requests for the same run.
    WorldLeaderboard& next = Make();
    // The first game's answer comes to nobody.
    fake.http.Answer(200);
    // The 200 went to the older request, so the run stays queued until the new service gets an
    // answer of its own.
    EXPECT_EQ(next.Queue().Size(), 1);
    ASSERT_TRUE(NextIs("POST", "/v1/runs/r_1/finish"));
    fake.http.Answer(409, "{\"error\":\"run_used\",\"reason\":\"finished already\"}");
    EXPECT_TRUE(next.Queue().Empty());
    EXPECT_EQ(Finished(), (std::vector<std::string>{"r_1", "r_1"}));
    // Removed in one commit: slot, start and length together.
    EXPECT_EQ(fake.preferences.commits.back(),
              (std::vector<std::string>{RunQueue::SlotKey(0), std::string(RunQueue::headKey),
                                        std::string(RunQueue::countKey)}));
    // A third start finds the queue empty and adds no request.
    Make();
    EXPECT_EQ(Finished().size(), 2u);
}

TEST_F(WorldLeaderboardTest, AFullQueueDropsItsOldestRun) {
    Make("");
    // Runs from 0 to kCapacity inclusive, one more than fits, so r_0 is pushed out and r_1 becomes
    // the front.
    for (int i = 0; i <= RunQueue::kCapacity; ++i)
        Queue("r_" + std::to_string(i));
    RunQueue queue(fake.preferences);
    EXPECT_EQ(queue.Size(), RunQueue::kCapacity);
    EXPECT_EQ(world::LoadFinished(*queue.Front())->run, "r_1");
    // The ring goes on past its end.
    for (int i = 0; i < RunQueue::kCapacity; ++i)
        queue.PopFront();
    EXPECT_TRUE(queue.Empty());
    Queue("r_last");
    EXPECT_EQ(world::LoadFinished(*queue.Front())->run, "r_last");
}

TEST_F(WorldLeaderboardTest, RegistersOnceAndTheTokenGoesOnlyToTheServer) {
    // With no player in the store, the service registers one as soon as it has a server.
    Make();
    ASSERT_TRUE(NextIs("POST", "/v1/players"));
    fake.http.Answer(201, "{\"player\":\"p_42\",\"token\":\"" + std::string(64, 'f') + "\"}");
    EXPECT_EQ(world->PlayerId(), "p_42");
    EXPECT_EQ(fake.preferences.GetString(WorldLeaderboard::tokenKey), std::string(64, 'f'));
    EXPECT_EQ(engine::Logger::LastMessage().find(std::string(64, 'f')), std::string::npos);
    // Marks where the second start begins, so that the loop looks only at what that start sends.
    const size_t sent = fake.http.requests.size();
    Make();
    world->Prefetch();
    // Without at least one new request the loop below would pass without checking anything.
    ASSERT_GT(fake.http.requests.size(), sent);
    for (size_t i = sent; i < fake.http.requests.size(); ++i)
        EXPECT_NE(fake.http.requests[i].url, std::string(kServer) + "/v1/players");
}

TEST_F(WorldLeaderboardTest, AnUnknownPlayerRegistersAgainAndLosesItsTickets) {
    Registered();
    // This ticket still has a day left, so its end is not what makes BeginRun fail below.
    fake.preferences.SetString(
        WorldLeaderboard::rankTicketKey,
        world::StoreTicket({"r_old", *rules::Seed::Parse(kSeedA), kNow + 86400, ""}));
    Queue("r_1");
    Make();
    // A 401 means that the server does not know this player. The queued run, the id and the ticket
    // all belonged to it and go together, and a new registration follows.
    fake.http.Answer(401, "{\"error\":\"unauthorized\"}");
    EXPECT_TRUE(world->Queue().Empty());
    EXPECT_EQ(world->PlayerId(), "");
    EXPECT_FALSE(world->BeginRun(WorldLeaderboard::RunKind::Rank).has_value());
    EXPECT_TRUE(NextIs("POST", "/v1/players"));
}

TEST_F(WorldLeaderboardTest, ATicketFetchedAheadDealsTheNextRunAndIsUsedOnce) {
    Registered();
    Make();
    EXPECT_EQ(fake.http.OpenCount(), 0u);  // nothing is asked for before the home screen
    world->Prefetch();
    ASSERT_TRUE(NextIs("POST", "/v1/runs/start"));
    EXPECT_EQ(fake.http.Next()->body, "{\"board\":\"rank\"}");
    fake.http.Answer(201, TicketAnswer("r_9", kSeedA));
    // Offline from here on: the ticket is at hand.
    fake.http.AnswerAll([](const HttpRequest&) {
        HttpResponse r;
        r.networkError = "offline";
        return r;
    });
    const std::optional<rules::Seed> seed = world->BeginRun(WorldLeaderboard::RunKind::Rank);
    ASSERT_TRUE(seed.has_value());
    EXPECT_EQ(seed->ToText(), kSeedA);
    ASSERT_TRUE(world->CurrentRun().has_value());
    EXPECT_EQ(world->CurrentRun()->run, "r_9");
    EXPECT_EQ(world->CurrentRun()->board, "rank");
    // Starting over needs another ticket; without one the run is this device's alone.
    EXPECT_FALSE(world->BeginRun(WorldLeaderboard::RunKind::Rank).has_value());
    // A BeginRun that finds no ticket also ends the run in play, so no later level can be added to
    // r_9.
    EXPECT_FALSE(world->CurrentRun().has_value());
}

TEST_F(WorldLeaderboardTest, ATicketTooCloseToItsEndIsNotUsed) {
    Registered();
    const int64_t margin = WorldLeaderboard::kTicketMargin;
    // One minute on either side of the margin: the ticket with more time left deals a run, the
    // other does not.
    for (int64_t left : {margin + 60, margin - 60}) {
        fake.preferences.SetString(
            WorldLeaderboard::rankTicketKey,
            world::StoreTicket({"r_1", *rules::Seed::Parse(kSeedA), kNow + left, ""}));
        // A new service for each ticket, as after a restart with that ticket in the store.
        Make();
        EXPECT_EQ(world->BeginRun(WorldLeaderboard::RunKind::Rank).has_value(), left > margin)
            << left;
    }
}

TEST_F(WorldLeaderboardTest, AFinishedRunIsQueuedWithItsLevelsAndTheNameIsKept) {
    Registered();
    fake.preferences.SetString(
        WorldLeaderboard::rankTicketKey,
        world::StoreTicket({"r_5", *rules::Seed::Parse(kSeedA), kNow + 86400, ""}));
    Make();
    ASSERT_TRUE(world->BeginRun(WorldLeaderboard::RunKind::Rank));
    world->AddLevel("h0", "mode rank\nnumber 0\n");
    world->AddLevel("h1", "mode rank\nnumber 1\n");
    // True means that the run was queued. It is no longer the current run, and with the queue
    // otherwise empty it is sent at once.
    ASSERT_TRUE(world->FinishRun("Ann", 1234));
    EXPECT_EQ(world->LastName(), "Ann");
    EXPECT_FALSE(world->CurrentRun().has_value());
    ASSERT_TRUE(NextIs("POST", "/v1/runs/r_5/finish"));
    // Compared as parsed JSON, so the order of the keys does not matter, while the order of the
    // levels does.
    EXPECT_EQ(Json::parse(fake.http.Next()->body),
              Json::parse("{\"name\":\"Ann\",\"score\":1234,\"levels\":["
                          "{\"hash\":\"h0\",\"run\":\"mode rank\\nnumber 0\\n\"},"
                          "{\"hash\":\"h1\",\"run\":\"mode rank\\nnumber 1\\n\"}]}"));

    // A run with a level that could not be recorded, or one without a ticket, is not sent; the
    // name is kept all the same.
    fake.preferences.SetString(
        WorldLeaderboard::rankTicketKey,
        world::StoreTicket({"r_6", *rules::Seed::Parse(kSeedA), kNow + 86400, ""}));
    ASSERT_TRUE(world->BeginRun(WorldLeaderboard::RunKind::Rank));
    world->AddLevel("h0", "x");
    // The ticket is spent and a level was added, yet after this FinishRun refuses to queue the
    // run.
    world->BreakRun();
    EXPECT_FALSE(world->FinishRun("Bo", 10));
    // r_6 was used up by the run before, so this one starts without a ticket.
    EXPECT_FALSE(world->BeginRun(WorldLeaderboard::RunKind::Rank));
    EXPECT_FALSE(world->FinishRun("Cy", 10));
    // The one run left is r_5, whose request has not been answered yet. Neither Bo's run nor Cy's
    // was added.
    EXPECT_EQ(world->Queue().Size(), 1);
    EXPECT_EQ(world->LastName(), "Cy");
}

// Follows the state from Off, without a server, through Waiting to Ready. Prefetch asks for one
// thing at a time: the ranked ticket, then the challenge, then the daily ticket, each after the
// answer to the one before.
TEST_F(WorldLeaderboardTest, TheDailyChallengeIsReadyOnceItAndItsTicketAreAtHand) {
    Make("");
    EXPECT_EQ(world->Daily(), WorldLeaderboard::DailyState::Off);
    Registered();
    Make();
    world->Prefetch();
    EXPECT_EQ(world->Daily(), WorldLeaderboard::DailyState::Waiting);
    fake.http.Answer(201, TicketAnswer("r_rank", kSeedA));
    ASSERT_TRUE(NextIs("GET", "/v1/daily"));
    fake.http.Answer(200, DailyAnswer("2026-12-24", kSeedB));
    ASSERT_TRUE(NextIs("POST", "/v1/runs/start"));
    EXPECT_EQ(fake.http.Next()->body, "{\"board\":\"daily\"}");
    EXPECT_EQ(world->Daily(), WorldLeaderboard::DailyState::Waiting);
    // The seed is the challenge's own, which makes this ticket fit and the state Ready.
    fake.http.Answer(201, TicketAnswer("r_day", kSeedB));
    EXPECT_EQ(world->Daily(), WorldLeaderboard::DailyState::Ready);
    ASSERT_TRUE(world->TodaysDaily().has_value());
    EXPECT_EQ(world->TodaysDaily()->number, 7);

    const std::optional<rules::Seed> seed = world->BeginRun(WorldLeaderboard::RunKind::Daily);
    ASSERT_TRUE(seed);
    EXPECT_EQ(seed->ToText(), kSeedB);
    EXPECT_EQ(world->CurrentRun()->board, "daily");
    // Number and kinds are taken over from the challenge, as the ticket does not carry them.
    EXPECT_EQ(world->CurrentRun()->number, 7);
    EXPECT_EQ(world->CurrentRun()->kinds, 6);
    // The next ticket is asked for; the server is gone meanwhile.
    ASSERT_TRUE(NextIs("POST", "/v1/runs/start"));
    fake.http.Fail();
    // The ticket was spent on the run above and the request for another one failed, so there is
    // nothing left to start with.
    EXPECT_EQ(world->Daily(), WorldLeaderboard::DailyState::Unreachable);
}

TEST_F(WorldLeaderboardTest, YesterdaysChallengeIsNotToday) {
    Registered();
    fake.preferences.SetString(
        WorldLeaderboard::dailyKey,
        world::StoreDaily(*world::ParseDaily(DailyAnswer("2026-12-23", kSeedB))));
    // The ticket itself is good for another day; it is the challenge's date and seed that rule it
    // out.
    fake.preferences.SetString(
        WorldLeaderboard::dailyTicketKey,
        world::StoreTicket({"r_day", *rules::Seed::Parse(kSeedB), kNow + 86400, "2026-12-23"}));
    // With a ranked ticket at hand, Prefetch goes straight on to the daily challenge.
    fake.preferences.SetString(
        WorldLeaderboard::rankTicketKey,
        world::StoreTicket({"r_rank", *rules::Seed::Parse(kSeedA), kNow + 86400, ""}));
    Make();
    world->Prefetch();
    EXPECT_EQ(world->Daily(), WorldLeaderboard::DailyState::Waiting);
    EXPECT_FALSE(world->TodaysDaily().has_value());
    // Today's challenge, with another seed: yesterday's ticket does not deal it.
    ASSERT_TRUE(NextIs("GET", "/v1/daily"));
    // The new seed is kSeedA while the stored ticket has kSeedB, so the state stays Waiting and
    // another ticket is requested.
    fake.http.Answer(200, DailyAnswer("2026-12-24", kSeedA));
    EXPECT_EQ(world->Daily(), WorldLeaderboard::DailyState::Waiting);
    ASSERT_TRUE(NextIs("POST", "/v1/runs/start"));
}

// A ticket that cannot deal a run (the wrong day's seed, an end too near) is not asked for in a
// loop: the service stops after asking once more.
TEST_F(WorldLeaderboardTest, TicketsThatCannotDealARunAreNotAskedForAgainAndAgain) {
    struct Case {
        const char* name;
        std::string rankExpires;
        std::string dailySeed;
    };
    const Case cases[] = {
        {"a daily ticket of another day", "2026-12-26T10:00:00Z", kSeedA},
        {"a ranked ticket ending in half an hour", "2026-12-24T10:30:00Z", kSeedB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.preferences.RemoveAll();
        fake.http = {};
        Registered();
        Make();
        world->Prefetch();
        // Answers each request as it comes, including those that an answer sets off. The limit of
        // 50 ends the test even if the service kept asking.
        const int answered = fake.http.AnswerAll(
            [&c](const HttpRequest& r) {
                if (r.url.find("/v1/daily") != std::string::npos)
                    return MakeResponse(200, DailyAnswer("2026-12-24", kSeedB));
                const bool daily = r.body.find("daily") != std::string::npos;
                // The expiry goes into both kinds of ticket, so in the second case neither the
                // ranked nor the daily one can be used.
                return MakeResponse(
                    201, TicketAnswer("r_x", daily ? c.dailySeed : kSeedA, c.rankExpires));
            },
            50);
        // Asking once for the ranked ticket, the challenge and the daily ticket makes three
        // requests; six leaves room for one repeat of each.
        EXPECT_LE(answered, 6);
        EXPECT_EQ(fake.http.OpenCount(), 0u);
    }
}

TEST_F(WorldLeaderboardTest, TheServerIsTheCommandLinesThenTheConfigurationsThenThePages) {
    struct Case {
        const char* name;
        std::string fixed, remote, candidate;
        // The page's server's health check: nothing when it is not asked.
        std::optional<std::string> health;
        std::string server;
    };
    // The first address that is set wins, and a slash at its end is dropped. The page's server
    // comes last and counts only if its health check answers with the expected JSON; an HTML page
    // with status 200 does not do.
    const Case cases[] = {
        {"none", "", "", "", std::nullopt, ""},
        {"command line", "http://a:1/", "http://b:2", "http://c:3", std::nullopt, "http://a:1"},
        {"configuration", "", "https://b:2", "http://c:3", std::nullopt, "https://b:2"},
        {"the page's own", "", "", "http://c:3", "{\"ok\":true,\"store\":\"sqlite\"}",
         "http://c:3"},
        {"a page server that is not ours", "", "", "http://c:3", "<html></html>", ""},
        {"not an address", "", "ftp://b", "", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.http = {};
        WorldLeaderboard service(fake.preferences, &fake.http, fake.timer, [] { return kNow; });
        service.Configure(c.fixed, c.candidate);
        // The page's server may be asked only after this call. In the "configuration" case
        // Configure already knows the candidate, yet no health check may go out, because the
        // configuration's address comes before it.
        service.SetConfigured(c.remote);
        if (c.health) {
            // The health check is the only request so far: nothing else is sent to a server that
            // has not proved itself.
            ASSERT_EQ(fake.http.requests.size(), 1u);
            EXPECT_EQ(fake.http.requests[0].url, c.candidate + "/healthz");
            fake.http.Answer(200, *c.health);
        } else {
            for (const HttpRequest& r : fake.http.requests)
                EXPECT_EQ(r.url.find("/healthz"), std::string::npos);
        }
        EXPECT_EQ(service.Server(), c.server);
        EXPECT_EQ(service.Configured(), !c.server.empty());
    }
}

TEST_F(WorldLeaderboardTest, ABoardWaitsForTheRunsBeingSentAndMarksThePlayer) {
    Registered();
    Queue("r_1");
    Make();
    std::optional<world::Board> board;
    bool answered = false;
    // The callback writes to the two locals above, so they have to live until the answer arrives.
    world->FetchBoard("rank", [&](std::optional<world::Board> b) {
        board = std::move(b);
        answered = true;
    });
    // The player's run goes first, so the board shows it.
    EXPECT_EQ(fake.http.OpenCount(), 1u);
    fake.http.Answer(200);
    ASSERT_TRUE(NextIs("GET", "/v1/boards/rank?limit=100&around=p_1"));
    // No entry says "me" here. The service marks the second one itself, because its player is p_1,
    // the id in the store.
    fake.http.Answer(200,
                     "{\"board\":\"rank\",\"players\":2,\"top\":["
                     "{\"rank\":1,\"name\":\"Ann\",\"score\":90,\"player\":\"p_2\"},"
                     "{\"rank\":2,\"name\":\"Me\",\"score\":5,\"player\":\"p_1\"}],"
                     "\"around\":[]}");
    ASSERT_TRUE(answered);
    ASSERT_TRUE(board.has_value());
    ASSERT_EQ(board->top.size(), 2u);
    EXPECT_FALSE(board->top[0].me);
    EXPECT_TRUE(board->top[1].me);

    // Unreachable: nothing, and no waiting behind a run that cannot go.
    Queue("r_2");
    world->Kick();
    // The run now waits for its retry and is no longer being sent, so the board below is asked for
    // right away.
    fake.http.Fail();
    answered = false;
    world->FetchBoard("rank-week", [&](std::optional<world::Board> b) {
        board = std::move(b);
        answered = true;
    });
    ASSERT_TRUE(NextIs("GET", "/v1/boards/rank-week?limit=100&around=p_1"));
    fake.http.Fail();
    EXPECT_TRUE(answered);
    // The callback also runs on failure, and replaces the board of the first request with nothing.
    EXPECT_FALSE(board.has_value());
    EXPECT_FALSE(world->Reachable());
}

}  // namespace
}  // namespace game
