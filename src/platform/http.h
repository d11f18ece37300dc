#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    // "GET", "POST", ...
    std::string method = "GET";
    std::string url;
    HttpHeaders headers;
    std::string body;
    // The whole exchange, connection included; past it the answer is a network error.
    double timeoutSeconds = 20;
};

struct HttpResponse {
    // Empty when the server answered; otherwise why there is no answer (no connection, time-out,
    // an answer too large), and status and body mean nothing.
    std::string networkError;
    int status = 0;
    std::string body;
    // Header names in lower case.
    HttpHeaders headers;

    bool Answered() const { return networkError.empty(); }
    // The first header of that (lower-case) name, empty when there is none.
    std::string Header(std::string_view name) const {
        for (const auto& [key, value] : headers) {
            if (key == name)
                return value;
        }
        return {};
    }
};

// Requests to web servers, answered asynchronously: `done` runs once, on the main thread from
// the frame loop, on a later frame and never inside Send; a request still open when the Http
// goes is dropped unanswered. Nothing of a request waits on the main thread.
class Http {
public:
    virtual ~Http() = default;
    virtual void Send(HttpRequest request, std::function<void(HttpResponse)> done) = 0;
};

}  // namespace platform
