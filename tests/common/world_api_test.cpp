/*
 * Checks the text formats shared with the leaderboard server and the ones the game keeps for
 * itself. Times and server answers go through the parsers, which return an empty optional for
 * input they do not accept. Runs and tickets go through a store and load pair and must come back
 * equal. Error answers are turned into one line for people to read.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/world_api.h"

namespace game::world {
namespace {

TEST(WorldApiTest, TimesReadAsUnixSecondsInUtc) {
    struct Case {
        const char* text;
        std::optional<int64_t> seconds;
    };
    // Fractions of a second are dropped, and "+00:00" counts as "Z". A missing zone or another
    // offset is refused rather than converted, as are a month 13, a space for the "T", a two-digit
    // year and a point without digits. The epoch reads as 0, which is an answer and not the same
    // as nothing.
    const Case cases[] = {
        {"1970-01-01T00:00:00Z", 0},
        {"2026-12-26T07:00:00Z", 1798268400},
        {"2026-12-26T07:00:00.250Z", 1798268400},
        {"2026-12-26T07:00:00+00:00", 1798268400},
        {"2028-02-29T23:59:59Z", 1835481599},
        {"2026-12-26T07:00:00", std::nullopt},
        {"2026-12-26T07:00:00+01:00", std::nullopt},
        {"2026-13-01T00:00:00Z", std::nullopt},
        {"2026-12-26 07:00:00Z", std::nullopt},
        {"26-12-26T07:00:00Z", std::nullopt},
        {"2026-12-26T07:00:00.Z", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseTime(c.text), c.seconds) << c.text;
    EXPECT_EQ(UtcDate(0), "1970-01-01");
    EXPECT_EQ(UtcDate(1798268400), "2026-12-26");
    EXPECT_EQ(UtcDate(1835481599), "2028-02-29");
    // Days round down, also before 1970: dividing -1 by 86400 towards zero would give 1970-01-01
    // instead.
    EXPECT_EQ(UtcDate(-1), "1969-12-31");
}

TEST(WorldApiTest, AnswersThatAreNotWhatTheServerSendsReadAsNothing) {
    const std::string seed(64, 'a');
    const std::string ticket = "{\"run\":\"r_1\",\"seed\":\"" + seed +
                               "\",\"expires\":\"2026-12-26T07:00:00Z\",\"levels\":[]}";
    ASSERT_TRUE(ParseTicketAnswer(ticket));
    EXPECT_EQ(ParseTicketAnswer(ticket)->seed.ToText(), seed);
    EXPECT_EQ(ParseTicketAnswer(ticket)->expires, 1798268400);
    // Each text goes to all four parsers, so an answer has to have the right fields and not merely
    // be JSON.
    for (const char* bad : {"", "[]", "{\"run\":\"r_1\",\"seed\":\"12\",\"expires\":\"x\"}",
                            "{\"run\":\"\",\"seed\":\"aa\"}", "not json"}) {
        EXPECT_FALSE(ParseTicketAnswer(bad)) << bad;
        EXPECT_FALSE(ParseBoard(bad)) << bad;
        EXPECT_FALSE(ParseDaily(bad)) << bad;
        EXPECT_FALSE(ParseCredentials(bad)) << bad;
    }
    // A decimal seed is a seed to the rules but never one the server hands out.
    EXPECT_FALSE(
        ParseTicketAnswer("{\"run\":\"r_1\",\"seed\":\"5\",\"expires\":"
                          "\"2026-12-26T07:00:00Z\"}"));
    // This board has no player count, and its entry lacks a score and a player id.
    EXPECT_FALSE(ParseBoard("{\"board\":\"rank\",\"top\":[{\"rank\":1,\"name\":\"A\"}]}"));
    const std::optional<Board> board = ParseBoard(
        "{\"board\":\"rank-week-2026-12-21\",\"players\":12345,\"top\":[{\"rank\":1,"
        "\"name\":\"Ann\",\"score\":9120,\"player\":\"p_1\"}],\"around\":[{\"rank\":"
        "4711,\"name\":\"Me\",\"score\":1200,\"player\":\"p_2\",\"me\":true}]}");
    ASSERT_TRUE(board);
    EXPECT_EQ(board->players, 12345);
    EXPECT_EQ(board->top[0].name, "Ann");
    EXPECT_TRUE(board->around[0].me);
    EXPECT_EQ(board->around[0].rank, 4711);
}

TEST(WorldApiTest, WhatTheGameKeepsReadsBack) {
    RunInPlay run;
    run.board = "daily";
    run.run = "r_7";
    run.seed = *rules::Seed::Parse(std::string(64, 'b'));
    // The level's text has line breaks of its own, which must survive being stored.
    run.levels = {{"h", "mode adventure\nnumber 3\n0.5 tap 7\n"}};
    run.broken = true;
    run.number = 3;
    run.kinds = 5;
    run.hash = "hh";
    EXPECT_EQ(LoadRun(StoreRun(run)), run);
    const Ticket ticket{"r_1", *rules::Seed::Parse(std::string(64, 'c')), 99, "2026-12-24"};
    EXPECT_EQ(LoadTicket(StoreTicket(ticket)), ticket);
    EXPECT_EQ(DescribeError(422,
                            "{\"error\":\"refused\",\"why\":\"score_mismatch\",\"reason\":"
                            "\"the score is not the game's\"}"),
              "HTTP 422 refused score_mismatch the score is not the game's");
    // A body that is not JSON, such as a proxy's error page, adds nothing to the status.
    EXPECT_EQ(DescribeError(502, "<html>"), "HTTP 502");
}

}  // namespace
}  // namespace game::world
