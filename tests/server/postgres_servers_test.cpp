// Several tiletray-server processes on one PostgreSQL database: whichever a player reaches, the
// boards, the ranks and the runs are the same.
#include <gtest/gtest.h>

#include <barrier>
#include <chrono>
#include <nlohmann/json.hpp>
#include <pqxx/pqxx>
#include <thread>

#include "server/calendar.h"
#include "server/postgres_database.h"
#include "server/server_process.h"
#include "server/server_support.h"

namespace server {
namespace {

using nlohmann::json;
using server_test::ScratchDatabase;
using test::HttpClient;
using test::HttpResult;
using test::ServerProcess;

constexpr Millis kHour = 3600 * 1000;

Millis Now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

class PostgresServersTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_POSTGRES();
        database = std::make_unique<ScratchDatabase>(*server_test::PostgresServer());
        std::string error;
        levels = Catalogue::Load(kLevels, kConfig, error);
        ASSERT_TRUE(levels) << error;
    }

    std::vector<std::string> Args(std::vector<std::string> extra = {}) const {
        std::vector<std::string> args = {
            "--db", database->Url(), "--threads", "2", "--rate-address", "0", "--rate-player", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    // Servers `count` started at once on the database, each with a client.
    void StartServers(int count, const std::vector<std::vector<std::string>>& extra = {}) {
        servers.resize(static_cast<size_t>(count));
        std::vector<std::string> errors(static_cast<size_t>(count));
        std::vector<bool> started(static_cast<size_t>(count));
        std::barrier together(count);
        std::vector<std::thread> threads;
        for (int i = 0; i < count; ++i) {
            threads.emplace_back([&, i] {
                const size_t k = static_cast<size_t>(i);
                servers[k] = std::make_unique<ServerProcess>();
                together.arrive_and_wait();
                started[k] = servers[k]->Start(
                    Args(k < extra.size() ? extra[k] : std::vector<std::string>{}), errors[k]);
            });
        }
        for (auto& thread : threads)
            thread.join();
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(started[static_cast<size_t>(i)])
                << "server " << i << ": " << errors[static_cast<size_t>(i)];
            clients.push_back(
                std::make_unique<HttpClient>(servers[static_cast<size_t>(i)]->Port()));
        }
    }

    json Call(size_t server, const std::string& method, const std::string& target,
              const std::string& body = "", const std::string& token = "", int status = 200) {
        const HttpResult r = clients[server]->Send(method, target, body, token);
        EXPECT_EQ(r.status, status)
            << "server " << server << ": " << method << " " << target << ": " << r.body;
        return json::parse(r.body, nullptr, false);
    }

    struct Player {
        std::string id, token;
    };
    Player NewPlayer(size_t server) {
        const json p = Call(server, "POST", "/v1/players", "", "", 201);
        return {p.value("player", ""), p.value("token", "")};
    }

    // A run started on one server and played by the casual player, as the body of its finish.
    struct Run {
        std::string finish;  // the finish's path
        std::string body;
        int score = 0;
    };
    Run StartAndPlay(size_t server, const Player& player, int maxLevels = 12) {
        const json start =
            Call(server, "POST", "/v1/runs/start", R"({"board":"rank"})", player.token, 201);
        const test::PlayedRun played = test::PlayRanked(
            levels->Rank(), *rules::Seed::Parse(start["seed"].get<std::string>()), maxLevels);
        return {"/v1/runs/" + start["run"].get<std::string>() + "/finish",
                test::FinishBody("P" + player.id.substr(2, 6), played.score, played), played.score};
    }

    static constexpr const char* kLevels = TILETRAY_ASSET_DIR "/levels";
    static constexpr const char* kConfig = TILETRAY_ASSET_DIR "/config/game.json";
    std::unique_ptr<ScratchDatabase> database;
    std::optional<Catalogue> levels;
    std::vector<std::unique_ptr<ServerProcess>> servers;
    std::vector<std::unique_ptr<HttpClient>> clients;
};

TEST_F(PostgresServersTest, TwoServersStartedTogetherMigrateOnceAndShowTheSameBoards) {
    ASSERT_NO_FATAL_FAILURE(StartServers(2));
    const json health = Call(0, "GET", "/healthz");
    EXPECT_EQ(health["store"], "postgresql");
    EXPECT_EQ(Call(1, "GET", "/healthz"), health);
    {
        pqxx::connection connection{database->Url()};
        pqxx::nontransaction work{connection};
        const auto applied = work.exec(
            "SELECT count(*), count(DISTINCT version), max(version) FROM schema_migrations");
        EXPECT_EQ(applied[0][0].as<int>(), health["version"].get<int>());
        EXPECT_EQ(applied[0][1].as<int>(), health["version"].get<int>());
        EXPECT_EQ(applied[0][2].as<int>(), health["version"].get<int>());
    }

    // Players made on either, runs started on one and finished on the other.
    std::vector<Player> players;
    for (size_t i = 0; i < 6; ++i)
        players.push_back(NewPlayer(i % 2));
    std::map<std::string, json> finished;
    for (size_t i = 0; i < players.size(); ++i) {
        const Run run = StartAndPlay(i % 2, players[i], 1 + static_cast<int>(i % 3));
        finished[players[i].id] = Call((i + 1) % 2, "POST", run.finish, run.body, players[i].token);
        EXPECT_EQ(finished[players[i].id]["score"], run.score);
    }
    for (const Player& p : players) {
        const json a = Call(0, "GET", "/v1/boards/rank?limit=100&around=" + p.id);
        const json b = Call(1, "GET", "/v1/boards/rank?limit=100&around=" + p.id);
        EXPECT_EQ(a, b);
        EXPECT_EQ(a["players"], static_cast<int>(players.size()));
        ASSERT_FALSE(a["around"].empty());
        for (const json& row : a["around"]) {
            if (row.value("me", false)) {
                // A finish's rank can only fall as the later runs come in.
                EXPECT_GE(row["rank"].get<int>(), finished[p.id]["rank"].get<int>());
            }
        }
        EXPECT_EQ(Call(0, "GET", "/v1/boards/rank-week?around=" + p.id),
                  Call(1, "GET", "/v1/boards/rank-week?around=" + p.id));
    }
    // Ranks are a count of better entries: 1..6 down the top rows.
    const json top = Call(0, "GET", "/v1/boards/rank")["top"];
    ASSERT_EQ(top.size(), players.size());
    for (size_t i = 0; i < top.size(); ++i) {
        EXPECT_EQ(top[i]["rank"], static_cast<int>(i) + 1);
        if (i > 0) {
            EXPECT_LE(top[i]["score"].get<int>(), top[i - 1]["score"].get<int>());
        }
    }
}

TEST_F(PostgresServersTest, ARunFinishedOnTwoServersAtOnceCountsOnce) {
    ASSERT_NO_FATAL_FAILURE(StartServers(2));
    HttpClient second0(servers[0]->Port()), second1(servers[1]->Port());
    HttpClient* racers[2][2] = {{clients[0].get(), &second1}, {clients[1].get(), &second0}};
    const Player player = NewPlayer(0);
    int best = 0;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const Run run = StartAndPlay(static_cast<size_t>(round % 2), player, 1 + round);
        best = std::max(best, run.score);
        HttpResult results[2];
        std::barrier together(2);
        std::vector<std::thread> threads;
        for (int side = 0; side < 2; ++side) {
            threads.emplace_back([&, side] {
                HttpClient* client = racers[round % 2][side];
                together.arrive_and_wait();
                results[side] = client->Send("POST", run.finish, run.body, player.token);
            });
        }
        for (auto& thread : threads)
            thread.join();
        const int wins = (results[0].status == 200) + (results[1].status == 200);
        EXPECT_EQ(wins, 1) << results[0].body << " / " << results[1].body;
        for (const HttpResult& r : results) {
            if (r.status != 200) {
                EXPECT_EQ(r.status, 409) << r.body;
                EXPECT_EQ(json::parse(r.body, nullptr, false)["error"], "run_used");
            }
        }
        const json board = Call(round % 2, "GET", "/v1/boards/rank?around=" + player.id);
        EXPECT_EQ(board["players"], 1);
        EXPECT_EQ(board["top"][0]["score"], best);
    }
}

TEST_F(PostgresServersTest, AServerPastMondayStartsANewWeekWhileTheAllTimeBoardIsShared) {
    // One server on a Sunday at noon, UTC, and one on the Monday after; same database.
    const int64_t today = DayOf(Now());
    const int64_t sunday = MondayOf(today) + 6 + (today - MondayOf(today) == 6 ? 7 : 0);
    const Millis noon = sunday * 24 * kHour + 12 * kHour;
    const auto offset = [](Millis at) { return std::to_string(double(at - Now()) / 1000.0); };
    ASSERT_NO_FATAL_FAILURE(StartServers(
        2, {{"--clock-offset", offset(noon)}, {"--clock-offset", offset(noon + 24 * kHour)}}));
    const std::string lastWeek = "rank-week-" + DateText(MondayOf(sunday));
    const std::string thisWeek = "rank-week-" + DateText(sunday + 1);

    const Player early = NewPlayer(0);
    Run run = StartAndPlay(0, early);
    EXPECT_EQ(Call(0, "POST", run.finish, run.body, early.token)["week"]["board"], lastWeek);
    const Player late = NewPlayer(1);
    run = StartAndPlay(1, late);
    EXPECT_EQ(Call(1, "POST", run.finish, run.body, late.token)["week"]["board"], thisWeek);

    for (size_t s = 0; s < 2; ++s) {
        SCOPED_TRACE("server " + std::to_string(s));
        const json week = Call(s, "GET", "/v1/boards/rank-week");
        EXPECT_EQ(week["board"], s == 0 ? lastWeek : thisWeek);
        EXPECT_EQ(week["players"], 1);
        EXPECT_EQ(week["top"][0]["player"], s == 0 ? early.id : late.id);
        EXPECT_EQ(Call(s, "GET", "/v1/boards/" + lastWeek)["top"][0]["player"], early.id);
        EXPECT_EQ(Call(s, "GET", "/v1/boards/rank")["players"], 2);
    }
}

}  // namespace
}  // namespace server
