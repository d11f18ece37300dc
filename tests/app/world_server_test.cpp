#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "engine/backend/null/test_driver.h"
#include "platform/desktop/curl_http.h"
#include "platform/temp_dir.h"

namespace {

using Json = nlohmann::json;

const std::string kGame = TILETRAY_BINARY;
const std::string kServer = TILETRAY_SERVER_BINARY;
constexpr const char* kMain = "Home/Screen/Pages/Content/Main/";
constexpr const char* kName = "Game/View/Username/Frame/";
constexpr const char* kBoard = "Home/Screen/Pages/Content/Leaderboard/";

// The real leaderboard server on an ephemeral loopback port over a temporary SQLite file, and
// the real game run headless against it, as a player would run them.
class WorldServerTest : public ::testing::Test {
protected:
    // Starts (or starts again) the server on the same database; its address.
    std::string StartServer() {
        server = std::make_unique<tests::ChildProcess>();
        EXPECT_TRUE(server->Start(
            {kServer, "--listen", "127.0.0.1:0", "--db", "sqlite:" + dir.File("board.sqlite")},
            dir.File("server.err")));
        const std::optional<std::string> line = server->WaitForLine("listening on ", 30);
        EXPECT_TRUE(line) << server->Output();
        const std::string text = line.value_or("");
        const size_t at = text.find("listening on 127.0.0.1:");
        if (at == std::string::npos)
            return "http://127.0.0.1:1";
        const std::string address = text.substr(at + 13);
        return "http://" + address.substr(0, address.find_first_not_of("0123456789.:"));
    }
    void StopServer() { server.reset(); }

    // The game on the player's data folder with a script; its output.
    tests::ChildProcess& StartGame(const std::string& url, const std::string& script) {
        std::ofstream(dir.File("script.txt")) << script;
        game = std::make_unique<tests::ChildProcess>();
        EXPECT_TRUE(
            game->Start({kGame, "--headless", "--seed", "5", "--autoplay", "--data-dir",
                         dir.File("player"), "--server", url, "--script", dir.File("script.txt")},
                        dir.File("game.err")));
        return *game;
    }
    // Plays a script to its end: its exit code, and its output in `output`.
    int PlayGame(const std::string& url, const std::string& script, std::string* output) {
        tests::ChildProcess& g = StartGame(url, script);
        const int code = g.Wait(280);
        *output = g.Output() + Slurp(dir.File("game.err"));
        return code;
    }
    // A visit of the home screen that stays until the tickets have come, as the store shows
    // them; the game is then killed, which its store outlives.
    bool FetchTickets(const std::string& url) {
        Prefs({"set", "gm", "int", "1"});
        // Rated already: a few ranked levels would have the home screen ask, over the tabs.
        Prefs({"set", "iru", "int", "1"});
        tests::ChildProcess& g = StartGame(url, "until 120 Nowhere\n");
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < until) {
            if (!Entry("wtr").empty() && !Entry("wtd").empty()) {
                g.Kill(SIGKILL);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    std::string Entry(const std::string& key) {
        const Json entries = Json::parse(Prefs({}), nullptr, false);
        if (entries.is_array()) {
            for (const Json& e : entries) {
                if (e.at("key") == key)
                    return e.at("value").dump();
            }
        }
        return "";
    }
    std::string Prefs(std::vector<std::string> args) {
        args.insert(args.begin(), {kGame, "prefs"});
        args.insert(args.end(), {"--data-dir", dir.File("player")});
        tests::ChildProcess p;
        EXPECT_TRUE(p.Start(args, dir.File("prefs.err")));
        EXPECT_EQ(p.Wait(30), 0);
        return p.Output();
    }
    int Queued() {
        const std::string count = Entry("wqn");
        return count.empty() ? 0 : std::stoi(count);
    }
    // Plays a ranked run to its end and enters the name; the score the name entry showed.
    static std::string RankedRun(const std::string& name) {
        return std::string("until 30 ") + kMain + "ButtonRanked\ntap " + kMain +
               "ButtonRanked\nuntil 240 " + kName + "ButtonSkip\nwait 0.5\nprint " + kName +
               "TitleArea/Title\ntap " + kName + "EnterName\ntype " + name + "\ntap " + kName +
               "ButtonSave\nwait 0.5\n" + "tap Home/Screen/TabBar/TabLeaderboard\n";
    }
    // The greedy player can lose a run before its first triple, with nothing to enter; the
    // server's seed differs each time, so another run is tried then.
    static constexpr int kTries = 6;
    static int ShownScore(const std::string& output) {
        for (const char* title : {"text=\"Run complete: ", "text=\"Run lost: "}) {
            const size_t at = output.find(title);
            if (at != std::string::npos)
                return std::atoi(output.c_str() + at + std::string(title).size());
        }
        return -1;
    }
    // The server's own answer, through the game's web client.
    Json Board(const std::string& url, const std::string& board = "rank") {
        return Get(url + "/v1/boards/" + board + "?limit=100");
    }
    Json Get(const std::string& address) {
        engine::TestDriver driver;
        platform::CurlHttp http(driver.GetRuntime());
        platform::HttpRequest request;
        request.url = address;
        std::optional<platform::HttpResponse> answer;
        http.Send(request, [&](platform::HttpResponse r) { answer = std::move(r); });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!answer && std::chrono::steady_clock::now() < until) {
            driver.Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(answer && answer->status == 200) << (answer ? answer->body : "no answer");
        return answer && answer->status == 200 ? Json::parse(answer->body) : Json::object();
    }
    static std::string Slurp(const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    tests::TempDir dir;
    std::unique_ptr<tests::ChildProcess> server;
    std::unique_ptr<tests::ChildProcess> game;
};

TEST_F(WorldServerTest, ARankedRunIsOnTheWorldBoardWithTheScoreTheGameShowed) {
    const std::string url = StartServer();
    int shown = 0;
    std::string output;
    for (int attempt = 0; attempt < kTries && shown <= 0; ++attempt) {
        ASSERT_TRUE(FetchTickets(url));
        const int code = PlayGame(url,
                                  RankedRun("Ada42") + "until 60 " + kBoard +
                                      "BoardLine World · all time · 1 player\nquit\n",
                                  &output);
        shown = ShownScore(output);
        if (shown > 0) {
            ASSERT_EQ(code, 0) << output;
        }
    }
    ASSERT_GT(shown, 0) << output;
    const Json board = Board(url);
    ASSERT_EQ(board.at("top").size(), 1u) << board.dump();
    EXPECT_EQ(board.at("top")[0].at("name"), "Ada42");
    EXPECT_EQ(board.at("top")[0].at("score").get<int>(), shown);
    EXPECT_EQ(Queued(), 0);
}

TEST_F(WorldServerTest, WithTheServerAwayTheRunWaitsThroughAKillAndGoesOnceItIsBack) {
    const std::string away = "http://127.0.0.1:1";
    int shown = 0;
    for (int attempt = 0; attempt < kTries && shown <= 0; ++attempt) {
        ASSERT_TRUE(FetchTickets(StartServer()));
        StopServer();
        // Offline, the ticket fetched earlier still deals the run; the board is the device's.
        tests::ChildProcess& g =
            StartGame(away, RankedRun("Bo7") + "until 60 " + kBoard +
                                "BoardLine This device only: the world board cannot be reached\n" +
                                "print " + kBoard + "BoardLine\nuntil 200 Nowhere\n");
        const bool onBoardPage = g.WaitForLine(std::string(kBoard) + "BoardLine", 250).has_value();
        shown = ShownScore(g.Output());
        if (shown <= 0)
            continue;
        ASSERT_TRUE(onBoardPage) << g.Output() << Slurp(dir.File("game.err"));
        // Killed while the run waits to be sent.
        g.Kill(SIGKILL);
    }
    ASSERT_GT(shown, 0);
    EXPECT_EQ(Queued(), 1);

    const std::string url = StartServer();
    std::string output;
    ASSERT_EQ(PlayGame(url,
                       std::string("until 30 Home/Screen/TabBar/TabLeaderboard\n") +
                           "tap Home/Screen/TabBar/TabLeaderboard\nuntil 60 " + kBoard +
                           "BoardLine World · all time · 1 player\nquit\n",
                       &output),
              0)
        << output;
    const Json board = Board(url);
    ASSERT_EQ(board.at("top").size(), 1u) << board.dump();
    EXPECT_EQ(board.at("top")[0].at("name"), "Bo7");
    EXPECT_EQ(board.at("top")[0].at("score").get<int>(), shown);
    EXPECT_EQ(Queued(), 0) << "sent once, and done with";
    // Another start sends nothing more.
    ASSERT_EQ(PlayGame(url, "wait 1\nquit\n", &output), 0) << output;
    EXPECT_EQ(Board(url).at("top").size(), 1u);
}

// Today's challenge from the server: the same deal it deals, played to its end and ranked on the
// day's board.
TEST_F(WorldServerTest, TheDailyChallengeIsPlayedAsTheServerDealsItAndRankedOnTheDaysBoard) {
    const std::string url = StartServer();
    int shown = 0;
    std::string output;
    for (int attempt = 0; attempt < kTries && shown <= 0; ++attempt) {
        ASSERT_TRUE(FetchTickets(url));
        const int code = PlayGame(
            url,
            std::string("until 30 ") + kMain + "ButtonDaily Daily\ntap " + kMain +
                "ButtonDaily\nuntil 240 " + kName + "ButtonSkip\nwait 0.5\nprint " + kName +
                "TitleArea/Title\ntap " + kName + "EnterName\ntype Cy3\ntap " + kName +
                "ButtonSave\nwait 0.5\ntap Home/Screen/TabBar/TabLeaderboard\nuntil 60 " + kBoard +
                "BoardLine World · all time\n"
                // The rank board stays empty; it answers only once the queue is sent.
                "until 60 " + kBoard + "Frame/Empty\nquit\n",
            &output);
        shown = ShownScore(output);
        if (shown > 0) {
            ASSERT_EQ(code, 0) << output;
        }
    }
    ASSERT_GT(shown, 0) << output;
    const Json daily = Get(url + "/v1/daily");
    const Json board = Board(url, daily.at("board").get<std::string>());
    ASSERT_EQ(board.at("top").size(), 1u) << board.dump();
    EXPECT_EQ(board.at("top")[0].at("name"), "Cy3");
    EXPECT_EQ(board.at("top")[0].at("score").get<int>(), shown);
    // A daily run is not a ranked one.
    EXPECT_TRUE(Board(url).at("top").empty());
    EXPECT_EQ(Queued(), 0);
}

}  // namespace
