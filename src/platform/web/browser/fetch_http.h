#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "platform/http.h"

namespace engine {
class Runtime;
}

namespace platform {

// The page's web client: the browser's own fetch, which never waits in the page. Answers are
// kept until the frame loop collects them and hands them to their callers.
class FetchHttp : public Http {
public:
    static constexpr double kPollSeconds = 0.02;

    // The runtime must outlive the client.
    explicit FetchHttp(engine::Runtime& runtime);
    ~FetchHttp() override;
    FetchHttp(const FetchHttp&) = delete;
    FetchHttp& operator=(const FetchHttp&) = delete;

    void Send(HttpRequest request, std::function<void(HttpResponse)> done) override;

    // Called by the browser's answer; public for the fetch callbacks only.
    struct Open;
    void Answered(Open* open, HttpResponse response);

private:
    void SchedulePoll();
    void Poll();

    engine::Runtime& runtime_;
    std::map<uint64_t, std::unique_ptr<Open>> open_;
    std::map<uint64_t, std::function<void(HttpResponse)>> waiting_;
    std::deque<std::pair<uint64_t, HttpResponse>> answered_;
    uint64_t lastId_ = 0;
    bool polling_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform
