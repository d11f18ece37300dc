/*
 * Answers requests by the path of their URL alone, apart from the start of a run, where the body
 * decides between daily and ranked. Tests change `top` and `players` before a request is answered
 * and read `boards` afterwards. The answers are fixed, so equal requests get equal bodies.
 */
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "platform/http.h"

namespace game {

// A stand-in for the world leaderboard's server, answering what the home screen asks: a new
// player, tickets, today's challenge (adventure level 3 with 6 kinds) and a board of `players`
// players, the first `top` of them in its top rows and this player 4711th.
struct WorldHomeServer {
    static constexpr const char* kAddress = "http://127.0.0.1:8787";
    int top = 12;
    int players = 12345;
    // Boards asked for, by name.
    std::vector<std::string> boards;

    platform::HttpResponse operator()(const platform::HttpRequest& r) {
        using Json = nlohmann::json;
        // The URL has to start with kAddress: its length is cut off without a comparison, and
        // substr throws if the URL is shorter.
        const std::string path = r.url.substr(std::string(kAddress).size());
        // Shared by the daily run and the daily challenge, so that both name the same seed; a
        // ranked run gets another one.
        const std::string seed(64, 'd');
        platform::HttpResponse answer;
        answer.status = 200;
        if (path == "/v1/players") {
            answer.status = 201;
            answer.body = Json({{"player", "p_me"}, {"token", std::string(64, 'e')}}).dump();
        } else if (path == "/v1/runs/start") {
            answer.status = 201;
            // The word anywhere in the body makes it a daily run.
            const bool daily = r.body.find("daily") != std::string::npos;
            answer.body = Json({{"run", daily ? "r_day" : "r_rank"},
                                {"seed", daily ? seed : std::string(64, 'a')},
                                {"expires", "2999-01-01T00:00:00Z"},
                                {"levels", Json::array()}})
                              .dump();
        } else if (path == "/v1/daily") {
            answer.body = Json({{"date", "2026-12-24"},
                                {"board", "daily-2026-12-24"},
                                {"mode", "adventure"},
                                {"number", 3},
                                {"level", "adventure/003.json"},
                                {"hash", std::string(64, 'f')},
                                {"kinds", 6},
                                {"seed", seed}})
                              .dump();
        } else if (path.rfind("/v1/boards/", 0) == 0) {
            // 11 is the length of "/v1/boards/". In "/v1/boards/rank?limit=100" the question mark
            // stands at 15, so 4 characters, "rank", are taken. Without a query the count is huge
            // and substr stops at the end.
            const std::string board = path.substr(11, path.find('?') - 11);
            boards.push_back(board);
            // More than twelve rows start the names over, while ids and ranks go on. Scores fall
            // by 410 a row: the twelfth has 4610, and up to 20 rows stay above the player's 1200.
            static const char* names[] = {"Mia", "Leo", "Ava", "Noah", "Zoe", "Kai",
                                          "Ivy", "Max", "Lua", "Eli",  "Ada", "Tom"};
            Json rows = Json::array();
            for (int i = 0; i < top; ++i)
                rows.push_back({{"rank", i + 1},
                                {"name", names[i % 12]},
                                {"score", 9120 - i * 410},
                                {"player", "p_" + std::to_string(i)}});
            // The weekly board comes back under its dated name, others under the name asked for.
            // `around` holds the same row whichever player the query names.
            answer.body = Json({{"board", board == "rank-week" ? "rank-week-2026-12-21" : board},
                                {"players", players},
                                {"top", rows},
                                {"around", Json::array({{{"rank", 4711},
                                                         {"name", "Me"},
                                                         {"score", 1200},
                                                         {"player", "p_me"},
                                                         {"me", true}}})}})
                              .dump();
        } else {
            answer.status = 404;
        }
        return answer;
    }
};

}  // namespace game
