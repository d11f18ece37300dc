/*
 * Tests the curl client over real local connections: a LoopbackServer answers from a lambda while
 * the test runs the runtime's frames by hand until the client's callback fires. Most tests go
 * through Ask, which also checks that the callback does not come from within Send. Failures are
 * expected to arrive as answers with a network error, not as silence. The last test skips Ask,
 * because it destroys the client while a request is still open.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "engine/backend/null/test_driver.h"
#include "loopback_server.h"
#include "platform/desktop/curl_http.h"

namespace platform {
namespace {

using tests::LoopbackServer;

class CurlHttpTest : public ::testing::Test {
protected:
    // Frames of the runtime until the answer is in, as the game's frame loop runs; the answer
    // comes from another thread in its own time.
    std::optional<HttpResponse> Ask(CurlHttp& http, HttpRequest request, double seconds = 10) {
        std::optional<HttpResponse> answer;
        http.Send(std::move(request), [&](HttpResponse r) { answer = std::move(r); });
        EXPECT_FALSE(answer) << "never inside Send";
        // The limit is wall-clock time, since the network does not follow the runtime's frames.
        // When it runs out the result is empty, and the caller's ASSERT_TRUE on it fails.
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
        while (!answer && std::chrono::steady_clock::now() < until) {
            driver.Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return answer;
    }

    // Outlives the clients built on its runtime, as those are locals of the test bodies.
    engine::TestDriver driver;
};

TEST_F(CurlHttpTest, SendsTheRequestAndHandsBackStatusBodyAndHeaders) {
    LoopbackServer server([](const LoopbackServer::Request& r) {
        // rfind from position 0 matches only at the very start. A wrong method or path gets a 404
        // with an empty body, so the status check below covers the request line too.
        const bool post = r.head.rfind("POST /v1/runs/r_1/finish HTTP/1.1", 0) == 0;
        return LoopbackServer::Reply(post ? 429 : 404, post ? "{\"error\":\"rate_limited\"}" : "",
                                     "Retry-After: 30\r\n");
    });
    CurlHttp http(driver.GetRuntime());
    HttpRequest request;
    request.method = "POST";
    request.url = server.Url() + "/v1/runs/r_1/finish";
    request.headers = {{"Authorization", "Bearer abc"}, {"Content-Type", "application/json"}};
    // Depending on its version, libcurl announces bodies above about a kilobyte with "Expect:
    // 100-continue" and waits for a go-ahead. 5000 bytes is enough to bring that out, and the
    // check on "Expect:" below rules it out.
    request.body = std::string(5000, 'x');
    const std::optional<HttpResponse> answer = Ask(http, request);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->Answered()) << answer->networkError;
    EXPECT_EQ(answer->status, 429);
    EXPECT_EQ(answer->body, "{\"error\":\"rate_limited\"}");
    // Asked for in lower case although the server sends "Retry-After": header lookup must ignore
    // case.
    EXPECT_EQ(answer->Header("retry-after"), "30");
    // One request only: the client hands a 429 to its caller and does not retry by itself.
    ASSERT_EQ(server.Requests().size(), 1u);
    const LoopbackServer::Request sent = server.Requests()[0];
    EXPECT_NE(sent.head.find("Authorization: Bearer abc"), std::string::npos);
    EXPECT_EQ(sent.head.find("Expect:"), std::string::npos) << "the body goes at once";
    EXPECT_EQ(sent.body, request.body);
}

TEST_F(CurlHttpTest, NoServerATimeOutAndAnAnswerTooLargeAreNetworkErrors) {
    struct Case {
        const char* name;
        std::string reply;
        double timeout;
    };
    // The slow server answers after 0.8 s against a limit of 0.3 s. The large body is one byte
    // over kMaxAnswerBytes and has a generous time limit, so that its size ends the request and
    // not the clock.
    const Case cases[] = {
        {"closed without a word", "", 5},
        {"too slow", "slow", 0.3},
        {"too large", LoopbackServer::Reply(200, std::string(CurlHttp::kMaxAnswerBytes + 1, 'a')),
         10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server([&c](const LoopbackServer::Request&) {
            // "slow" is a marker for this lambda and is not sent as it stands. The empty reply is
            // passed on and means closing without an answer.
            if (c.reply == "slow") {
                std::this_thread::sleep_for(std::chrono::milliseconds(800));
                return LoopbackServer::Reply(200, "late");
            }
            return c.reply;
        });
        CurlHttp http(driver.GetRuntime());
        HttpRequest request;
        request.url = server.Url() + "/healthz";
        request.timeoutSeconds = c.timeout;
        const std::optional<HttpResponse> answer = Ask(http, request);
        ASSERT_TRUE(answer);
        EXPECT_FALSE(answer->Answered());
        EXPECT_FALSE(answer->networkError.empty());
    }
    // Nobody listens there any more.
    std::string gone;
    {
        // Started just to obtain an address that was valid a moment ago. The server is gone at the
        // closing brace, before the request is sent.
        LoopbackServer server([](const LoopbackServer::Request&) { return std::string(); });
        gone = server.Url();
    }
    CurlHttp http(driver.GetRuntime());
    HttpRequest request;
    request.url = gone + "/healthz";
    const std::optional<HttpResponse> answer = Ask(http, request);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->Answered());
}

TEST_F(CurlHttpTest, OfflineFailsEveryRequestOnALaterFrame) {
    // The second argument puts the client offline. Ask's check after Send proves the failure waits
    // for a frame, and one second is plenty as no answer has to travel.
    CurlHttp http(driver.GetRuntime(), true);
    HttpRequest request;
    request.url = "http://127.0.0.1:1/healthz";
    const std::optional<HttpResponse> answer = Ask(http, request, 1);
    ASSERT_TRUE(answer);
    EXPECT_NE(answer->networkError.find("offline"), std::string::npos);
}

// A client that goes with requests still open neither waits for them nor calls back.
TEST_F(CurlHttpTest, GoingWithRequestsOpenDropsThem) {
    // The reply is held back for 300 ms so that the request is still open when the client goes
    // after two frames.
    LoopbackServer server([](const LoopbackServer::Request&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return LoopbackServer::Reply(200, "ok");
    });
    // Declared outside the client's block, so a late callback would still write to a live variable
    // and be noticed during the 30 frames that follow.
    bool called = false;
    const auto start = std::chrono::steady_clock::now();
    {
        CurlHttp http(driver.GetRuntime());
        HttpRequest request;
        request.url = server.Url() + "/healthz";
        http.Send(request, [&](HttpResponse) { called = true; });
        driver.Frames(2);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    for (int i = 0; i < 30; ++i)
        driver.Frames(1);
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace platform
