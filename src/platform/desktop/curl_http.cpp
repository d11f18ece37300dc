/*
 * Runs HTTP requests through a libcurl opened at run time, with the network work on one worker
 * thread and the callbacks run from a timed poll. Each request gets a number under which its
 * callback waits while its job is queued; the worker turns jobs into transfers on one multi handle
 * and queues each result under the same number for the poll to match. The mutex guards both
 * queues, `stop_` and `unusable_`, while the curl pointers are published through `ready_`.
 * Shutdown must join the worker before the multi handle is cleaned up.
 */
#include "platform/desktop/curl_http.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/logger.h"
#include "platform/desktop/main_thread.h"

namespace platform {

// libcurl, loaded with the first request: a game that never talks to a server does not carry
// libcurl and its TLS and Kerberos libraries (about 5 MB resident). Only the entry points used
// here, under their own names; the rest of the file calls them as it would call libcurl's.
struct CurlLibrary {
    CURLcode (*global_init)(long);
    CURL* (*easy_init)();
    // The pointer type has to keep the `...`: calling a variadic function through a fixed-argument
    // type is undefined. Numeric options must therefore be passed as long, hence the 1L arguments
    // below.
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    void (*easy_cleanup)(CURL*);
    const char* (*easy_strerror)(CURLcode);
    CURLM* (*multi_init)();
    CURLMcode (*multi_add_handle)(CURLM*, CURL*);
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
    CURLMcode (*multi_perform)(CURLM*, int*);
    CURLMsg* (*multi_info_read)(CURLM*, int*);
    CURLMcode (*multi_poll)(CURLM*, curl_waitfd[], unsigned int, int, int*);
    CURLMcode (*multi_wakeup)(CURLM*);
    CURLMcode (*multi_cleanup)(CURLM*);
    curl_slist* (*slist_append)(curl_slist*, const char*);
    void (*slist_free_all)(curl_slist*);
};

// The library once it is loaded and initialised; nothing (and the reason in `error`) when it
// cannot be.
static const CurlLibrary* LoadCurl(std::string* error) {
    // The load is tried once per process, and its result, failure included, is what later calls
    // return. call_once also makes other threads wait until the statics are filled in.
    static std::once_flag once;
    static CurlLibrary lib;
    static bool loaded = false;
    static std::string why;
    std::call_once(once, [] {
        void* handle = nullptr;
        // The OpenSSL build first, then Debian's GnuTLS one: both keep this ABI.
        for (const char* name : {"libcurl.so.4", "libcurl-gnutls.so.4"}) {
            // RTLD_NOW resolves the library's symbols here, so an unusable build fails at this
            // point and the next name is tried, not at some later call.
            if ((handle = dlopen(name, RTLD_NOW | RTLD_LOCAL)))
                break;
        }
        if (!handle) {
            const char* e = dlerror();
            why = std::string("libcurl cannot be loaded: ") + (e ? e : "not found");
            return;
        }
        bool all = true;
        // Looks up one entry point and casts it to the type of the field it fills. One missing
        // symbol turns `all` false for good; with several missing, `why` names the last.
        auto find = [&](auto& entry, const char* symbol) {
            void* address = dlsym(handle, symbol);
            all = all && address;
            if (!address)
                why = std::string("libcurl lacks ") + symbol;
            entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(address);
        };
        find(lib.global_init, "curl_global_init");
        find(lib.easy_init, "curl_easy_init");
        find(lib.easy_setopt, "curl_easy_setopt");
        find(lib.easy_getinfo, "curl_easy_getinfo");
        find(lib.easy_cleanup, "curl_easy_cleanup");
        find(lib.easy_strerror, "curl_easy_strerror");
        find(lib.multi_init, "curl_multi_init");
        find(lib.multi_add_handle, "curl_multi_add_handle");
        find(lib.multi_remove_handle, "curl_multi_remove_handle");
        find(lib.multi_perform, "curl_multi_perform");
        find(lib.multi_info_read, "curl_multi_info_read");
        find(lib.multi_poll, "curl_multi_poll");
        find(lib.multi_wakeup, "curl_multi_wakeup");
        find(lib.multi_cleanup, "curl_multi_cleanup");
        find(lib.slist_append, "curl_slist_append");
        find(lib.slist_free_all, "curl_slist_free_all");
        // The library stays loaded for the rest of the process, as libcurl asks of its users.
        if (!all)
            return;
        // Reached only with the whole table filled, so `easy_strerror` can be called if the start
        // fails.
        if (const CURLcode code = lib.global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
            why = std::string("libcurl does not start: ") + lib.easy_strerror(code);
            return;
        }
        loaded = true;
    });
    if (!loaded && error)
        *error = why;
    return loaded ? &lib : nullptr;
}

namespace {

// One request on the worker: its easy handle and what has come back so far.
struct Transfer {
    uint64_t id = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    HttpHeaders answerHeaders;
    bool tooLarge = false;
    // libcurl writes its message here through a pointer it keeps, so a Transfer must stay at one
    // address until its easy handle is cleaned up.
    char error[CURL_ERROR_SIZE] = {};
};

// libcurl's write callback, called once per piece of the body. Returning fewer bytes than were
// offered makes libcurl abort the transfer; `tooLarge` tells `Answer` the real reason. A body of
// exactly 4194304 bytes still passes.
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

// libcurl's header callback, called with one whole line at a time. "Content-Type: text/html\r\n"
// is stored as "content-type" and "text/html"; the blank line ending the headers has no colon and
// is skipped. Repeated names stay separate entries, in order of arrival.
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

// Builds the easy handle for a request and adds it to the multi handle; nothing is sent until
// `multi_perform` runs. The request may go away afterwards, because libcurl copies string options
// and COPYPOSTFIELDS copies the body. The caller owns the result and must pass it to `Finish`.
Transfer* Start(const CurlLibrary* curl, CURLM* multi, const HttpRequest& request, uint64_t id) {
    auto* t = new Transfer;
    t->id = id;
    t->easy = curl->easy_init();
    CURL* e = t->easy;
    curl->easy_setopt(e, CURLOPT_URL, request.url.c_str());
    curl->easy_setopt(e, CURLOPT_PRIVATE, t);
    // Keeps libcurl from using signals for timeouts, which does not work reliably with several
    // threads.
    curl->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
    curl->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
#endif
    // libcurl reads 0 as no time limit, so a tiny value is raised to 1 ms: 0.0005 s would
    // otherwise be cut to 0. With 30 s the whole transfer gets 30000 ms and connecting at most
    // 10000.
    const long timeout = std::max(1L, long(request.timeoutSeconds * 1000));
    curl->easy_setopt(e, CURLOPT_TIMEOUT_MS, timeout);
    curl->easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, std::min(timeout, 10000L));
    curl->easy_setopt(e, CURLOPT_USERAGENT, "tiletray");
    curl->easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
    curl->easy_setopt(e, CURLOPT_WRITEFUNCTION, TakeBody);
    curl->easy_setopt(e, CURLOPT_WRITEDATA, t);
    curl->easy_setopt(e, CURLOPT_HEADERFUNCTION, TakeHeader);
    curl->easy_setopt(e, CURLOPT_HEADERDATA, t);
    if (request.method == "POST") {
        curl->easy_setopt(e, CURLOPT_POST, 1L);
        // The size must be set before COPYPOSTFIELDS: libcurl copies that many bytes, and without
        // it would stop at the first zero byte.
        curl->easy_setopt(e, CURLOPT_POSTFIELDSIZE, long(request.body.size()));
        curl->easy_setopt(e, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
    } else if (request.method != "GET") {
        curl->easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        if (!request.body.empty()) {
            curl->easy_setopt(e, CURLOPT_POSTFIELDSIZE, long(request.body.size()));
            curl->easy_setopt(e, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
        }
    }
    for (const auto& [name, value] : request.headers)
        t->headers = curl->slist_append(t->headers, (name + ": " + value).c_str());
    // No wait for a "100 Continue" before a body: our server answers at once.
    t->headers = curl->slist_append(t->headers, "Expect:");
    curl->easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    curl->multi_add_handle(multi, e);
    return t;
}

// The handle leaves the multi handle before it is cleaned up, and the header list is freed last
// because the easy handle refers to it without copying.
void Finish(const CurlLibrary* curl, CURLM* multi, Transfer* t) {
    curl->multi_remove_handle(multi, t->easy);
    curl->easy_cleanup(t->easy);
    curl->slist_free_all(t->headers);
    delete t;
}

// Turns a finished transfer into a response, moving body and headers out of it, so it runs once
// and before `Finish`. An HTTP error such as 404 is still CURLE_OK here and comes back as a
// status, not as a network error.
HttpResponse Answer(const CurlLibrary* curl, Transfer& t, CURLcode code) {
    HttpResponse response;
    // Tested before `code`, which would only report a generic write error for the abort made in
    // `TakeBody`.
    if (t.tooLarge) {
        response.networkError =
            "the answer is larger than " + std::to_string(CurlHttp::kMaxAnswerBytes) + " bytes";
        return response;
    }
    if (code != CURLE_OK) {
        response.networkError = t.error[0] ? t.error : curl->easy_strerror(code);
        return response;
    }
    long status = 0;
    curl->easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    response.status = int(status);
    response.body = std::move(t.body);
    response.headers = std::move(t.answerHeaders);
    return response;
}

}  // namespace

CurlHttp::CurlHttp(engine::Runtime& runtime, bool offline) : runtime_(runtime), offline_(offline) {}

// Callbacks of requests still open are dropped without being called. If `ready_` is still false
// there is nothing to wake: the worker sees `stop_` before it starts any job.
CurlHttp::~CurlHttp() {
    *alive_ = false;
    if (!worker_.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    if (ready_)
        curl_->multi_wakeup(static_cast<CURLM*>(multi_));
    worker_.join();
    if (ready_)
        curl_->multi_cleanup(static_cast<CURLM*>(multi_));
}

// Failures known at once also go through `answered_`, so `done` is not called from inside this
// method and callers see one order of events.
void CurlHttp::Send(HttpRequest request, std::function<void(HttpResponse)> done) {
    const uint64_t id = ++lastId_;
    waiting_[id] = std::move(done);
    if (!offline_ && !worker_.joinable())
        worker_ = std::thread([this] { Worker(); });
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // `unusable_` is read under the same lock as the push, so no job can slip in after the
        // worker has failed the queue and left.
        if (offline_ || !unusable_.empty()) {
            HttpResponse response;
            response.networkError = offline_ ? "no network connection (--offline)" : unusable_;
            answered_.emplace_back(id, std::move(response));
        } else {
            incoming_.push_back({id, std::move(request)});
        }
    }
    // Until the worker has libcurl, it takes what waits as it starts.
    if (ready_)
        curl_->multi_wakeup(static_cast<CURLM*>(multi_));
    SchedulePoll();
}

// Keeps at most one poll pending. The delayed call may come after the client is gone, so it holds
// a weak pointer and checks it before touching `this`.
void CurlHttp::SchedulePoll() {
    if (polling_)
        return;
    polling_ = true;
    RunLater(runtime_, kPollSeconds, [this, alive = std::weak_ptr<bool>(alive_)] {
        if (auto a = alive.lock(); a && *a)
            Poll();
    });
}

// Clears `polling_` first, so that a `Send` made by a callback can schedule the next poll itself.
// The answers are swapped out so that callbacks run without the lock, which `Send` takes.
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
        // The entry is moved out and erased before the call, since the callback may add to
        // `waiting_` or destroy the client.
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
    // Loading libcurl and its libraries takes milliseconds: here, not on the frame thread.
    std::string error;
    const CurlLibrary* curl = LoadCurl(&error);
    if (!curl) {
        // Setting the reason and failing the queued jobs under one lock leaves each request
        // answered exactly once.
        std::lock_guard<std::mutex> lock(mutex_);
        unusable_ = error;
        for (Job& job : incoming_) {
            HttpResponse response;
            response.networkError = error;
            answered_.emplace_back(job.id, std::move(response));
        }
        incoming_.clear();
        return;
    }
    auto* multi = curl->multi_init();
    curl_ = curl;
    multi_ = multi;
    // Set last: a thread that sees true also sees `curl_` and `multi_`.
    ready_ = true;
    std::vector<Transfer*> running;
    while (true) {
        std::deque<Job> jobs;
        {
            // Held just for the swap, so `Send` does not wait behind network work.
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_)
                break;
            jobs.swap(incoming_);
        }
        for (Job& job : jobs)
            running.push_back(Start(curl, multi, job.request, job.id));
        int still = 0;
        curl->multi_perform(multi, &still);
        int left = 0;
        while (CURLMsg* message = curl->multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            Transfer* t = nullptr;
            curl->easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &t);
            if (!t)
                continue;
            // The result is read from `message` before `Finish`, because removing the handle
            // invalidates the message.
            HttpResponse response = Answer(curl, *t, message->data.result);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                answered_.emplace_back(t->id, std::move(response));
            }
            // Taken off the list so that the cleanup after the loop does not free it twice.
            running.erase(std::remove(running.begin(), running.end(), t), running.end());
            Finish(curl, multi, t);
        }
        // Sleeps until a socket is active, a second has passed or `multi_wakeup` is called. A
        // wakeup sent before the wait begins is remembered, so a job queued in between is not
        // delayed.
        curl->multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // Stopping abandons running transfers unanswered. The multi handle itself is left to the
    // destructor, as another thread may still be waking it.
    for (Transfer* t : running)
        Finish(curl, multi, t);
}

}  // namespace platform
