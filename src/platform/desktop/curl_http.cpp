#include "platform/desktop/curl_http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "engine/core/logger.h"
#include "platform/desktop/main_thread.h"

namespace platform {
namespace {

// One request on the worker: its easy handle and what has come back so far.
struct Transfer {
    uint64_t id = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    HttpHeaders answerHeaders;
    bool tooLarge = false;
    char error[CURL_ERROR_SIZE] = {};
};

size_t TakeBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (t->body.size() + bytes > CurlHttp::kMaxAnswerBytes) {
        t->tooLarge = true;
        return 0;
    }
    t->body.append(data, bytes);
    return bytes;
}

size_t TakeHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    std::string_view line(data, bytes);
    // A status line starts the headers of a new answer (after a 100 Continue).
    if (line.rfind("HTTP/", 0) == 0) {
        t->answerHeaders.clear();
        return bytes;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return bytes;
    std::string name(line.substr(0, colon));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' ' ||
                              value.back() == '\t'))
        value.remove_suffix(1);
    t->answerHeaders.emplace_back(std::move(name), std::string(value));
    return bytes;
}

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

Transfer* Start(CURLM* multi, const HttpRequest& request, uint64_t id) {
    auto* t = new Transfer;
    t->id = id;
    t->easy = curl_easy_init();
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, t);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
#endif
    const long timeout = std::max(1L, long(request.timeoutSeconds * 1000));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeout);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, std::min(timeout, 10000L));
    curl_easy_setopt(e, CURLOPT_USERAGENT, "tiletray");
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, TakeBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, TakeHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t);
    if (request.method == "POST") {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, long(request.body.size()));
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
    } else if (request.method != "GET") {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        if (!request.body.empty()) {
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, long(request.body.size()));
            curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
        }
    }
    for (const auto& [name, value] : request.headers)
        t->headers = curl_slist_append(t->headers, (name + ": " + value).c_str());
    // No wait for a "100 Continue" before a body: our server answers at once.
    t->headers = curl_slist_append(t->headers, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    curl_multi_add_handle(multi, e);
    return t;
}

void Finish(CURLM* multi, Transfer* t) {
    curl_multi_remove_handle(multi, t->easy);
    curl_easy_cleanup(t->easy);
    curl_slist_free_all(t->headers);
    delete t;
}

HttpResponse Answer(Transfer& t, CURLcode code) {
    HttpResponse response;
    if (t.tooLarge) {
        response.networkError =
            "the answer is larger than " + std::to_string(CurlHttp::kMaxAnswerBytes) + " bytes";
        return response;
    }
    if (code != CURLE_OK) {
        response.networkError = t.error[0] ? t.error : curl_easy_strerror(code);
        return response;
    }
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    response.status = int(status);
    response.body = std::move(t.body);
    response.headers = std::move(t.answerHeaders);
    return response;
}

}  // namespace

CurlHttp::CurlHttp(engine::Runtime& runtime, bool offline) : runtime_(runtime), offline_(offline) {}

CurlHttp::~CurlHttp() {
    *alive_ = false;
    if (!worker_.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
    worker_.join();
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void CurlHttp::Send(HttpRequest request, std::function<void(HttpResponse)> done) {
    const uint64_t id = ++lastId_;
    waiting_[id] = std::move(done);
    if (offline_) {
        HttpResponse response;
        response.networkError = "no network connection (--offline)";
        std::lock_guard<std::mutex> lock(mutex_);
        answered_.emplace_back(id, std::move(response));
    } else {
        if (!worker_.joinable()) {
            GlobalInit();
            multi_ = curl_multi_init();
            worker_ = std::thread([this] { Worker(); });
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            incoming_.push_back({id, std::move(request)});
        }
        curl_multi_wakeup(static_cast<CURLM*>(multi_));
    }
    SchedulePoll();
}

void CurlHttp::SchedulePoll() {
    if (polling_)
        return;
    polling_ = true;
    RunLater(runtime_, kPollSeconds, [this, alive = std::weak_ptr<bool>(alive_)] {
        if (auto a = alive.lock(); a && *a)
            Poll();
    });
}

void CurlHttp::Poll() {
    polling_ = false;
    std::deque<std::pair<uint64_t, HttpResponse>> answered;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        answered.swap(answered_);
    }
    std::weak_ptr<bool> alive = alive_;
    for (auto& [id, response] : answered) {
        auto it = waiting_.find(id);
        if (it == waiting_.end())
            continue;
        std::function<void(HttpResponse)> done = std::move(it->second);
        waiting_.erase(it);
        if (done)
            done(std::move(response));
        // A caller may have ended the program's platform, this client with it.
        if (alive.expired() || !*alive.lock())
            return;
    }
    if (!waiting_.empty())
        SchedulePoll();
}

void CurlHttp::Worker() {
    auto* multi = static_cast<CURLM*>(multi_);
    std::vector<Transfer*> running;
    while (true) {
        std::deque<Job> jobs;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_)
                break;
            jobs.swap(incoming_);
        }
        for (Job& job : jobs)
            running.push_back(Start(multi, job.request, job.id));
        int still = 0;
        curl_multi_perform(multi, &still);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &t);
            if (!t)
                continue;
            HttpResponse response = Answer(*t, message->data.result);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                answered_.emplace_back(t->id, std::move(response));
            }
            running.erase(std::remove(running.begin(), running.end(), t), running.end());
            Finish(multi, t);
        }
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    for (Transfer* t : running)
        Finish(multi, t);
}

}  // namespace platform
