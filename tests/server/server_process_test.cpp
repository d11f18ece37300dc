/*
 * Runs the server as a separate process and checks what its clients see over HTTP: ranked runs,
 * weekly boards across a restart, static files, rate limits and start-up errors. The fixture loads
 * the shipped levels in the test process too, so a test can take the seed from a start answer,
 * play the run locally through the rules and post the result. Start has to come before any
 * request, since it creates both the server and the client for its port. The database lies in the
 * fixture's folder, so a second Start in one test continues with the same data.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "server/calendar.h"
#include "server/server_process.h"
#include "server/server_support.h"

namespace server {
namespace {

using nlohmann::json;
using test::HttpClient;
using test::HttpResult;
using test::ServerProcess;

constexpr Millis kHour = 3600 * 1000;

Millis Now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// --clock-offset that puts the server's clock at `at`, give or take the test's own seconds.
std::string OffsetTo(Millis at) {
    // The division is done in double, so the offset keeps its milliseconds: 1500 ms ahead gives
    // "1.500000". The offset is relative to the moment of this call, so it has to be computed
    // right before the server starts.
    return std::to_string(double(at - Now()) / 1000.0);
}

// The real server on the shipped levels and a fresh SQLite file.
class ServerProcessTest : public ::testing::Test {
protected:
    // The levels are loaded here as well as in the server, because the tests compare hashes with
    // them and play on them. A fatal failure in SetUp keeps the test body from running, so the
    // tests can dereference `levels` without a check.
    void SetUp() override {
        std::string error;
        levels = Catalogue::Load(kLevels, kConfig, error);
        ASSERT_TRUE(levels) << error;
    }
    // Can be called again in the same test after Stop: the database path stays the same, while the
    // server and client are replaced. The new client counts its connections from zero.
    void Start(std::vector<std::string> extra = {}) {
        // The limits are off unless a test sets them: its requests come quicker than a player's.
        std::vector<std::string> args = {"--db",           "sqlite:" + dir.File("board.db"),
                                         "--threads",      "2",
                                         "--rate-address", "0",
                                         "--rate-player",  "0"};
        // Extra arguments go after the defaults, so a test that passes --rate-address 1 depends on
        // the later value replacing the 0 given above.
        args.insert(args.end(), extra.begin(), extra.end());
        std::string error;
        server = std::make_unique<ServerProcess>();
        ASSERT_TRUE(server->Start(args, error)) << error;
        client = std::make_unique<HttpClient>(server->Port());
    }
    // One JSON request on the shared connection. The status and content type are checked with
    // EXPECT, so a mismatch is reported and the test goes on with whatever came back.
    json Call(const std::string& method, const std::string& target, const std::string& body = "",
              const std::string& token = "", int status = 200) {
        const HttpResult r = client->Send(method, target, body, token);
        EXPECT_EQ(r.status, status) << method << " " << target << ": " << r.body;
        EXPECT_EQ(r.headers.count("content-type") ? r.headers.at("content-type") : "",
                  "application/json");
        // With exceptions turned off, a body that is not JSON becomes a discarded value instead of
        // a throw.
        return json::parse(r.body, nullptr, false);
    }
    std::pair<std::string, std::string> NewPlayer() {
        const json p = Call("POST", "/v1/players", "", "", 201);
        return {p.value("player", ""), p.value("token", "")};
    }
    json StartRun(const std::string& token) {
        return Call("POST", "/v1/runs/start", R"({"board":"rank"})", token, 201);
    }
    // Plays from the seed the server dealt, as the replay on the server has to arrive at the same
    // cards. It stops at a lost level, after 12 levels or at the end of the pack, whichever comes
    // first.
    test::PlayedRun Play(const json& start) {
        return test::PlayRanked(levels->Rank(),
                                *rules::Seed::Parse(start["seed"].get<std::string>()), 12);
    }
    std::string FinishPath(const json& start) {
        return "/v1/runs/" + start["run"].get<std::string>() + "/finish";
    }

    static constexpr const char* kLevels = TILETRAY_ASSET_DIR "/levels";
    static constexpr const char* kConfig = TILETRAY_ASSET_DIR "/config/game.json";
    // Members are destroyed in reverse order: the client goes first, then the server, and the
    // folder with the database last. Moving `dir` below `server` would delete the files while the
    // server object still exists.
    test::TempDir dir;
    std::optional<Catalogue> levels;
    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<HttpClient> client;
};

TEST_F(ServerProcessTest, AnHonestRunIsRankedAndForgeriesLeaveTheBoardsAsTheyWere) {
    Start();
    EXPECT_EQ(server->Address(), "127.0.0.1:" + std::to_string(server->Port()));
    EXPECT_EQ(Call("GET", "/healthz"), (json{{"ok", true}, {"store", "sqlite"}, {"version", 2}}));
    const auto [player, token] = NewPlayer();
    const json start = StartRun(token);
    // An ASSERT, because the loop below indexes the answer by the size of the local pack.
    ASSERT_EQ(start["levels"].size(), levels->Rank().size());
    for (size_t k = 0; k < levels->Rank().size(); ++k)
        EXPECT_EQ(start["levels"][k]["hash"], levels->Rank()[k].hash) << "the shipped level " << k;
    const test::PlayedRun run = Play(start);
    // The honest run has to be finished and worth something, or the refusals below could have
    // another cause than the change each one makes.
    ASSERT_NE(run.end, rules::End::Playing);
    ASSERT_GT(run.score, 0);
    const std::string honest = test::FinishBody("Ann", run.score, run);
    // Called after the refusals to show that neither the all-time nor the weekly board took
    // anything from them. Each call also sends requests on the client, which matters for the
    // connection count at the end.
    const auto unchanged = [&](const char* what) {
        const json board = Call("GET", "/v1/boards/rank?around=" + player);
        EXPECT_EQ(board["players"], 0) << what;
        EXPECT_EQ(board["top"], json::array()) << what;
        EXPECT_EQ(Call("GET", "/v1/boards/rank-week")["players"], 0) << what;
    };

    test::PlayedRun tampered = run;
    // The third tap now names the card the second one already took, while the claimed score stays
    // honest. The expected answer is therefore illegal_move and not score_mismatch.
    tampered.runs[0].moves[2].card = tampered.runs[0].moves[1].card;
    test::PlayedRun otherCopy = run;
    otherCopy.hashes[0] = std::string(64, '0');
    const struct {
        const char* what;
        std::string body;
        std::string token;
        int status;
        const char* error;
        const char* why;
    } refusals[] = {
        {"a forged score", test::FinishBody("Ann", run.score + 30, run), token, 422, "refused",
         "score_mismatch"},
        {"a tampered move list", test::FinishBody("Ann", run.score, tampered), token, 422,
         "refused", "illegal_move"},
        {"a wrong level hash", test::FinishBody("Ann", run.score, otherCopy), token, 422, "refused",
         "level_hash"},
        {"a missing token", honest, "", 401, "unauthorized", nullptr},
    };
    for (const auto& r : refusals) {
        const json answer = Call("POST", FinishPath(start), r.body, r.token, r.status);
        EXPECT_EQ(answer["error"], r.error) << r.what;
        // The 401 answer is checked for its error alone, so its entry has no `why`.
        if (r.why) {
            EXPECT_EQ(answer["why"], r.why) << r.what << ": " << answer["reason"];
        }
        unchanged(r.what);
    }
    // Over 256 KiB: refused from its length alone, and a chunked one once it grows past it.
    const HttpResult large =
        client->Send("POST", FinishPath(start), std::string(262145, ' '), token);
    // The limit is 256 * 1024 = 262144 bytes and the body has 262145, one more than fits.
    EXPECT_EQ(large.status, 413);
    EXPECT_EQ(json::parse(large.body)["error"], "too_large");
    // The server gives up this connection, so the raw request below has to open a second one.
    EXPECT_TRUE(large.closed);
    std::string chunked = "POST " + FinishPath(start) +
                          " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + token +
                          "\r\nTransfer-Encoding: chunked\r\n\r\n";
    // Each chunk carries 0x2000 = 8192 bytes under its size in hex. 32 chunks make exactly 262144
    // bytes, the 33rd passes the limit, and all 40 come to 327680. No Content-Length is sent, so
    // the size shows only as the chunks arrive.
    for (int i = 0; i < 40; ++i)
        chunked += "2000\r\n" + std::string(0x2000, ' ') + "\r\n";
    chunked += "0\r\n\r\n";
    const HttpResult grown = client->Raw(chunked);
    EXPECT_EQ(grown.status, 413);
    EXPECT_EQ(json::parse(grown.body, nullptr, false)["error"], "too_large");
    unchanged("an oversized body");

    // The same run id that was refused above is now accepted, which shows that a refused finish
    // does not use the run up.
    const json done = Call("POST", FinishPath(start), honest, token);
    EXPECT_EQ(done["score"], run.score);
    EXPECT_EQ(done["rank"], 1);
    EXPECT_EQ(done["players"], 1);
    const json board = Call("GET", "/v1/boards/rank?limit=10&around=" + player);
    EXPECT_EQ(board["top"],
              (json{{{"rank", 1}, {"name", "Ann"}, {"score", run.score}, {"player", player}}}));
    EXPECT_EQ(board["around"][0]["me"], true);
    // The same run id again.
    const json again = Call("POST", FinishPath(start), honest, token, 409);
    EXPECT_EQ(again["error"], "run_used");
    EXPECT_EQ(Call("GET", "/v1/boards/rank")["players"], 1);
    // Keep-alive: every answer but the two 413s came on one connection.
    EXPECT_EQ(client->Connections(), 3);
    EXPECT_EQ(server->Stop(), 0) << "SIGTERM stops it cleanly";
}

TEST_F(ServerProcessTest, TheWeekRestartsOnMondayAndARunExpiresAcrossARestart) {
    // Next Sunday at noon, UTC.
    const int64_t today = DayOf(Now());
    // On a Wednesday, Monday is today - 2 and the result is today + 4. On a Sunday the plain sum
    // would give today itself, whose noon may have passed, so 7 days are added.
    const int64_t sunday = MondayOf(today) + 6 + (today - MondayOf(today) == 6 ? 7 : 0);
    const Millis noon = sunday * 24 * kHour + 12 * kHour;
    Start({"--clock-offset", OffsetTo(noon)});
    const auto [player, token] = NewPlayer();
    const json first = StartRun(token);
    // The second run is left open here, to be finished after the restart when its time is over.
    const json second = StartRun(token);
    const test::PlayedRun run = Play(first);
    ASSERT_EQ(
        Call("POST", FinishPath(first), test::FinishBody("Wk", run.score, run), token)["rank"], 1);
    const std::string week = "rank-week-" + DateText(MondayOf(sunday));
    EXPECT_EQ(Call("GET", "/v1/boards/rank-week")["board"], week);
    EXPECT_EQ(Call("GET", "/v1/boards/rank-week")["players"], 1);
    // The first process has to be gone before the next one opens the same database file.
    ASSERT_EQ(server->Stop(), 0);

    // The same file, 49 hours later: Tuesday of the next week.
    Start({"--clock-offset", OffsetTo(noon + 49 * kHour)});
    const json now = Call("GET", "/v1/boards/rank-week");
    EXPECT_EQ(now["board"], "rank-week-" + DateText(sunday + 1));
    EXPECT_EQ(now["players"], 0);
    EXPECT_EQ(Call("GET", "/v1/boards/" + week)["players"], 1);
    EXPECT_EQ(Call("GET", "/v1/boards/rank")["players"], 1);
    // The seed comes from the start answer of the first process. A 410 instead of a 401 or 404
    // shows that both the player and the run were kept in the file.
    const test::PlayedRun late = Play(second);
    const json expired =
        Call("POST", FinishPath(second), test::FinishBody("Wk", late.score, late), token, 410);
    EXPECT_EQ(expired["error"], "run_expired");
    EXPECT_EQ(Call("GET", "/v1/boards/rank-week")["players"], 0);
    EXPECT_EQ(server->Stop(), 0);
}

TEST_F(ServerProcessTest, ServesTheWebBuildAndNothingOutsideIt) {
    // Placed beside the web folder, one level above what is served, so that a path climbing out by
    // one step would reach it.
    dir.Write("secret.txt", "outside");
    dir.Write("web/index.html", "<!doctype html><title>Tile Tray</title>");
    // The length is given because the text starts with a NUL, where a plain C string would end at
    // once.
    dir.Write("web/game.wasm", std::string("\0asm\1\0\0\0", 8));
    Start({"--web", dir.File("web")});
    const HttpResult page = client->Send("GET", "/");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.headers.at("content-type"), "text/html; charset=utf-8");
    EXPECT_EQ(page.body, "<!doctype html><title>Tile Tray</title>");
    // The query is not part of the file name: the same file is found with it, and the HEAD below
    // asks without it.
    const HttpResult wasm = client->Send("GET", "/game.wasm?v=1");
    EXPECT_EQ(wasm.status, 200);
    EXPECT_EQ(wasm.headers.at("content-type"), "application/wasm");
    EXPECT_EQ(wasm.body.size(), 8u);
    EXPECT_NE(wasm.headers.at("cache-control").find("immutable"), std::string::npos);
    // Sending back the page's own etag has to give 304, so a browser can keep its copy.
    const HttpResult again =
        client->Send("GET", "/", "", "", {{"If-None-Match", page.headers.at("etag")}});
    EXPECT_EQ(again.status, 304);
    const HttpResult head = client->Send("HEAD", "/game.wasm");
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.headers.at("content-length"), "8");
    // Sent raw so that the paths reach the server exactly as written, with plain dots, with
    // percent-encoded dots and with a detour through a folder name. Besides the 404, the body must
    // not contain the text of the file outside.
    for (const char* raw : {"GET /../secret.txt HTTP/1.1\r\nHost: x\r\n\r\n",
                            "GET /%2e%2e/secret.txt HTTP/1.1\r\nHost: x\r\n\r\n",
                            "GET /web/../../secret.txt HTTP/1.1\r\nHost: x\r\n\r\n"}) {
        const HttpResult r = client->Raw(raw);
        EXPECT_EQ(r.status, 404) << raw;
        EXPECT_EQ(r.body.find("outside"), std::string::npos) << raw;
    }
    EXPECT_EQ(client->Send("POST", "/index.html").status, 404);
    EXPECT_EQ(json::parse(client->Send("GET", "/v1/daily").body)["mode"], "adventure");
    // None of the answers above closed the connection, neither the 304, the HEAD nor the 404s.
    EXPECT_EQ(client->Connections(), 1);
    EXPECT_EQ(server->Stop(), 0);
}

TEST_F(ServerProcessTest, AFloodFromOneAddressIsAnswered429WithRetryAfter) {
    Start({"--rate-address", "1"});
    // At this rate two requests pass at once and the third is refused, provided all three come
    // before the allowance grows again. The health check afterwards is answered even though the
    // address has used up its share.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(client->Send("GET", "/v1/daily").status, 200) << i;
    const HttpResult limited = client->Send("GET", "/v1/daily");
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(limited.headers.count("retry-after") ? limited.headers.at("retry-after") : "", "1");
    EXPECT_EQ(json::parse(limited.body)["error"], "rate_limited");
    EXPECT_EQ(client->Send("GET", "/healthz").status, 200);
    EXPECT_EQ(server->Stop(), 0);
}

// RunServer waits for the process to end, so each case has to fail during start-up; a server that
// came up would keep the test waiting. An address without a port exits with 2, the other cases
// with 1, and stderr has to name the cause.
TEST_F(ServerProcessTest, ABadCommandLineOrDatabaseStopsItWithTheReason) {
    const struct {
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {{"--listen", "localhost:0"}, 1, "IP address"},
        {{"--listen", "127.0.0.1"}, 2, "--listen"},
        {{"--db", "mysql://x", "--listen", "127.0.0.1:0"}, 1, "--db"},
        {{"--levels", dir.File("none"), "--listen", "127.0.0.1:0"}, 1, "manifest.json"},
        {{"--web", dir.File("none"), "--listen", "127.0.0.1:0"}, 1, "--web"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--db", "sqlite:" + dir.File("bad.db")};
        // The case's arguments follow the valid --db, so the mysql case relies on the later --db
        // being the one that counts.
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::string said;
        EXPECT_EQ(test::RunServer(args, said), c.status) << c.args[0];
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
    }
}

}  // namespace
}  // namespace server
