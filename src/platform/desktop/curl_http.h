#pragma once

#include <cstddef>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "platform/http.h"

namespace engine {
class Runtime;
}

namespace platform {

struct CurlLibrary;

// The desktop's web client: libcurl on one worker thread of its own, which takes requests from a
// queue and runs them side by side. Answers wait in a second queue until the frame loop collects
// them (a few times a second while any request is open) and hands them to their callers on the
// main thread. The worker starts with the first request and loads libcurl itself.
class CurlHttp : public Http {
public:
    // An answer past this size is given up as a network error: nothing the game asks for is big.
    static constexpr size_t kMaxAnswerBytes = size_t(4) << 20;
    // How often the frame loop looks for answers while requests are open, in real seconds.
    static constexpr double kPollSeconds = 0.02;

    // `offline`: every request fails at once as an unreachable network does. The runtime must
    // outlive the client.
    explicit CurlHttp(engine::Runtime& runtime, bool offline = false);
    ~CurlHttp() override;
    CurlHttp(const CurlHttp&) = delete;
    CurlHttp& operator=(const CurlHttp&) = delete;

    void Send(HttpRequest request, std::function<void(HttpResponse)> done) override;

private:
    struct Job {
        uint64_t id = 0;
        HttpRequest request;
    };

    void Worker();
    void SchedulePoll();
    void Poll();

    engine::Runtime& runtime_;
    const bool offline_;
    // Main thread only: the callers waiting, by request id.
    std::map<uint64_t, std::function<void(HttpResponse)>> waiting_;
    uint64_t lastId_ = 0;
    bool polling_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    std::mutex mutex_;
    std::deque<Job> incoming_;
    std::deque<std::pair<uint64_t, HttpResponse>> answered_;
    bool stop_ = false;
    // Why no request can go out (libcurl could not be loaded); empty while they can.
    std::string unusable_;
    // libcurl and the CURLM handle, set by the worker before `ready_`.
    const CurlLibrary* curl_ = nullptr;
    void* multi_ = nullptr;
    std::atomic<bool> ready_{false};
    std::thread worker_;
};

}  // namespace platform
