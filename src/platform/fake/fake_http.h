#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/http.h"

namespace platform {

// A web client for tests: it records every request and answers only when the test says, at
// once, on the test's own thread.
class FakeHttp : public Http {
public:
    struct Open {
        HttpRequest request;
        std::function<void(HttpResponse)> done;
    };

    // Every request ever sent, in order.
    std::vector<HttpRequest> requests;

    void Send(HttpRequest request, std::function<void(HttpResponse)> done) override;

    size_t OpenCount() const { return open_.size(); }
    // The oldest request still waiting for its answer; null when none waits.
    const HttpRequest* Next() const { return open_.empty() ? nullptr : &open_.front().request; }
    // Answers the oldest waiting request; false when none waits.
    bool Answer(int status, std::string body = "", HttpHeaders headers = {});
    bool Respond(HttpResponse response);
    // The oldest waiting request gets no answer: the network failed it.
    bool Fail(std::string why = "connection refused");
    // Answers what waits, and what those answers send in turn, through `server`, until nothing
    // waits (at most `limit` answers); returns how many it answered.
    using Server = std::function<HttpResponse(const HttpRequest&)>;
    int AnswerAll(const Server& server, int limit = 1000);

private:
    std::deque<Open> open_;
};

// A response with a status and a body.
HttpResponse MakeResponse(int status, std::string body = "", HttpHeaders headers = {});

}  // namespace platform
