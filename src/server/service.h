#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

#include "server/catalogue.h"
#include "server/rate_limit.h"
#include "server/store.h"

namespace server {

// The largest request body the API reads.
inline constexpr size_t kMaxBodyBytes = 256 * 1024;
// How long a run id may be finished after it was handed out.
inline constexpr Millis kTicketMillis = Millis(48) * 3600 * 1000;
// How long an expired run id is kept, so a late finish is told it expired rather than that it
// is unknown; then it is swept out, at most this often and this many at a time.
inline constexpr Millis kKeepExpiredMillis = Millis(7) * 24 * 3600 * 1000;
inline constexpr Millis kSweepEveryMillis = Millis(10) * 60 * 1000;
inline constexpr int kSweepMost = 5000;

// One HTTP request as the API sees it.
struct Request {
    std::string method;
    std::string target;  // path and query, as sent
    std::string authorization;
    std::string body;
    std::string address;  // the peer's address
};

struct Response {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    // Seconds, for a 429; 0 when there is none.
    int retryAfter = 0;
};

struct Limits {
    // Requests a second, and at once, per address and per player; 0 turns a limit off.
    double addressRate = 50;
    double addressBurst = 100;
    double playerRate = 5;
    double playerBurst = 20;
};

// The leaderboard API over a store: players, runs checked by replay, boards, the daily
// challenge. Time comes from `clock`, so tests set it.
class Service {
public:
    using Clock = std::function<Millis()>;
    Service(Store& store, const Catalogue& levels, Clock clock, Limits limits = {});

    // Whether a path belongs to the API; anything else may be a static file.
    static bool IsApi(std::string_view target);
    // Never throws: a store that fails answers 500.
    Response Handle(const Request& request);

private:
    Response Route(const Request& r);
    Response CreatePlayer(const Request& r);
    Response StartRun(const Request& r);
    Response FinishRun(const Request& r, std::string_view id);
    Response Board(const Request& r, std::string_view name, std::string_view query);
    Response Daily();
    Response Health();
    // The player a request's bearer token names.
    std::optional<std::string> Authorize(const Request& r);
    // Drops run ids kept past their time, when a sweep is due.
    void SweepTickets(Millis now);

    Store& store_;
    const Catalogue& levels_;
    Clock clock_;
    RateLimiter byAddress_;
    RateLimiter byPlayer_;
    std::atomic<Millis> nextSweep_{0};
};

// The name a finished run is entered under: 1 to 16 printable characters once the spaces
// around it are trimmed. Nothing when it is not one.
std::optional<std::string> CheckName(std::string_view name);

}  // namespace server
