/*
 * Sends HTTP requests through Emscripten's fetch and hands the answers back later, from a poll
 * rather than inside the browser's callback. Send files the caller's callback in waiting_ and the
 * request in open_ under one id. Done copies the browser's answer and passes it to Answered, which
 * frees the request and queues the response; Poll then matches queued ids to callbacks. The shared
 * alive_ flag lets late answers and scheduled polls notice that the client is gone.
 */
#include "platform/web/browser/fetch_http.h"

#include <emscripten/fetch.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/desktop/main_thread.h"

namespace platform {

// A request the browser holds: what it was given must live until it answers.
struct FetchHttp::Open {
    uint64_t id = 0;
    FetchHttp* client = nullptr;
    // Checked before client is used, as the client may be destroyed first.
    std::weak_ptr<bool> alive;
    HttpRequest request;
    // Name and value pointers into request.headers, ended by a null.
    std::vector<const char*> headers;
};

namespace {

// Splits the raw header text into lines and each line at its first colon; lines without one are
// skipped. "Content-Type: text/html" becomes "content-type" with "text/html".
HttpHeaders ParseHeaders(emscripten_fetch_t* fetch) {
    HttpHeaders headers;
    const size_t length = emscripten_fetch_get_response_headers_length(fetch);
    if (length == 0)
        return headers;
    std::string text(length + 1, '\0');
    emscripten_fetch_get_response_headers(fetch, text.data(), text.size());
    text.resize(length);
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        size_t from = colon + 1;
        while (from < line.size() && line[from] == ' ')
            ++from;
        headers.emplace_back(std::move(name), line.substr(from));
    }
    return headers;
}

// Serves both success and error, so an HTTP error such as 404 keeps its status, headers and body;
// only status 0 counts as a network error.
void Done(emscripten_fetch_t* fetch) {
    auto* open = static_cast<FetchHttp::Open*>(fetch->userData);
    HttpResponse response;
    if (fetch->status == 0) {
        response.networkError = fetch->statusText[0] ? fetch->statusText : "no answer";
    } else {
        response.status = int(fetch->status);
        if (fetch->data && fetch->numBytes > 0)
            response.body.assign(fetch->data, size_t(fetch->numBytes));
        response.headers = ParseHeaders(fetch);
    }
    // The answer is copied above because closing frees the fetch and its data.
    emscripten_fetch_close(fetch);
    if (auto alive = open->alive.lock(); alive && *alive)
        open->client->Answered(open, std::move(response));
}

}  // namespace

FetchHttp::FetchHttp(engine::Runtime& runtime) : runtime_(runtime) {}

FetchHttp::~FetchHttp() {
    *alive_ = false;
    // The browser may still answer: what it would hand back stays, unowned, rather than dangle.
    for (auto& entry : open_)
        entry.second.release();
}

void FetchHttp::Send(HttpRequest request, std::function<void(HttpResponse)> done) {
    const uint64_t id = ++lastId_;
    waiting_[id] = std::move(done);
    auto open = std::make_unique<Open>();
    open->id = id;
    open->client = this;
    open->alive = alive_;
    open->request = std::move(request);
    for (const auto& [name, value] : open->request.headers) {
        open->headers.push_back(name.c_str());
        open->headers.push_back(value.c_str());
    }
    open->headers.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strncpy(attr.requestMethod, open->request.method.c_str(), sizeof attr.requestMethod - 1);
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.onsuccess = Done;
    attr.onerror = Done;
    attr.userData = open.get();
    attr.requestHeaders = open->headers.data();
    // 2.5 seconds give 2500; zero or less gives 1 millisecond.
    attr.timeoutMSecs = unsigned(std::max(1.0, open->request.timeoutSeconds * 1000));
    if (!open->request.body.empty()) {
        attr.requestData = open->request.body.data();
        attr.requestDataSize = open->request.body.size();
    }
    // Copied out now, as open is null once it moves into the map.
    const std::string url = open->request.url;
    open_[id] = std::move(open);
    emscripten_fetch(&attr, url.c_str());
}

void FetchHttp::Answered(Open* open, HttpResponse response) {
    // Read first: the erase below destroys open.
    const uint64_t id = open->id;
    open_.erase(id);
    answered_.emplace_back(id, std::move(response));
    SchedulePoll();
}

void FetchHttp::SchedulePoll() {
    if (polling_)
        return;
    polling_ = true;
    RunLater(runtime_, kPollSeconds, [this, alive = std::weak_ptr<bool>(alive_)] {
        if (auto a = alive.lock(); a && *a)
            Poll();
    });
}

void FetchHttp::Poll() {
    // Cleared before the callbacks run, so an answer queued meanwhile can schedule another poll.
    polling_ = false;
    std::deque<std::pair<uint64_t, HttpResponse>> answered;
    answered.swap(answered_);
    std::weak_ptr<bool> alive = alive_;
    for (auto& [id, response] : answered) {
        auto it = waiting_.find(id);
        if (it == waiting_.end())
            continue;
        // Taken out of the map before the call, since done may call Send, which changes waiting_,
        // or destroy the client.
        std::function<void(HttpResponse)> done = std::move(it->second);
        waiting_.erase(it);
        if (done)
            done(std::move(response));
        // When the callback destroyed the client, no member may be touched again; the remaining
        // answers are dropped.
        if (alive.expired() || !*alive.lock())
            return;
    }
}

}  // namespace platform
