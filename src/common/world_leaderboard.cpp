/*
 * Runs the game's exchange with a leaderboard server as a chain of background steps. Kick looks at
 * the stored state and starts the first step due: registering, then sending queued runs, then
 * fetching tickets and the daily challenge. The answer handlers clear busy_, store what they got
 * and call Kick again, or hand over to RetryLater, whose timer does so. Probes and board requests
 * go out beside that chain. BeginRun turns a held ticket into a stored run, AddLevel extends it,
 * and FinishRun moves it to the queue. Until Configure, SetConfigured or a probe has set a server,
 * Kick does nothing.
 */
#include "common/world_leaderboard.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <nlohmann/json.hpp>

#include "engine/core/logger.h"

namespace game {
namespace {

using engine::Logger;
using platform::HttpRequest;
using platform::HttpResponse;

// The fallback clock, in whole Unix seconds, the unit ticket expiry is compared in.
int64_t SystemNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// What goes into a path or a query: the server's ids and board names, nothing that could
// reach past them.
bool IsPathPart(std::string_view text) {
    // An empty text fails too, which lets SendBoard use this check to leave out a player id that
    // is not there yet.
    if (text.empty() || text.size() > 64)
        return false;
    // Plain ranges keep the test independent of the locale. Slash, dot, percent, question mark and
    // ampersand all fail, so a part cannot add a path segment or a parameter to a URL.
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

// An address the service can use: http(s)://host[:port][/path] without a trailing slash.
std::string Normalize(const std::string& url) {
    std::string s = url;
    while (!s.empty() && (s.back() == '/' || s.back() == ' '))
        s.pop_back();
    while (!s.empty() && s.front() == ' ')
        s.erase(s.begin());
    if (s.empty())
        return s;
    if (s.rfind("http://", 0) != 0 && s.rfind("https://", 0) != 0) {
        Logger::Warning("world leaderboard: \"", s, "\" is not an http:// or https:// address");
        return {};
    }
    return s;
}

// The board name does double duty: it is the "board" of the ticket request and is stored in
// RunInPlay::board.
const char* BoardOf(WorldLeaderboard::RunKind kind) {
    return kind == WorldLeaderboard::RunKind::Rank ? "rank" : "daily";
}

std::string_view TicketKey(WorldLeaderboard::RunKind kind) {
    return kind == WorldLeaderboard::RunKind::Rank ? WorldLeaderboard::rankTicketKey
                                                   : WorldLeaderboard::dailyTicketKey;
}

// Strict on purpose of telling servers apart: a status 200 with an HTML page, a JSON array, or
// "ok" given as 1 or as a string does not pass.
bool HealthSaysOk(const HttpResponse& response) {
    if (!response.Answered() || response.status != 200)
        return false;
    // With exceptions turned off, text that is not JSON gives a discarded value instead of
    // throwing.
    const nlohmann::json json = nlohmann::json::parse(response.body, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return false;
    auto ok = json.find("ok");
    return ok != json.end() && ok->is_boolean() && ok->get<bool>();
}

}  // namespace

// An empty clock falls back to the system's; a caller can pass its own to control ticket expiry
// and the current day. The queue is built on the same store as the keys here.
WorldLeaderboard::WorldLeaderboard(platform::Preferences& store, platform::Http* http,
                                   platform::OneShotTimer& timer, Clock now)
    : store_(store),
      http_(http),
      timer_(timer),
      now_(now ? std::move(now) : Clock(SystemNow)),
      queue_(store) {}

// Handlers still held by the client or the timer capture this. They check the flag first, so
// clearing it turns a late answer into nothing.
WorldLeaderboard::~WorldLeaderboard() {
    *alive_ = false;
}

int64_t WorldLeaderboard::Now() const {
    return now_();
}

// The candidate is only remembered here. It is probed from SetConfigured, once the remote
// configuration is known to name no usable server.
void WorldLeaderboard::Configure(const std::string& fixed, const std::string& candidate) {
    fixed_ = Normalize(fixed);
    candidate_ = Normalize(candidate);
    if (!fixed_.empty())
        Use(fixed_);
}

// Order of preference: the fixed server, then the remote one, then the candidate. An address
// Normalize refuses counts as none, so the candidate still gets its turn.
void WorldLeaderboard::SetConfigured(const std::string& remote) {
    if (!fixed_.empty())
        return;
    if (const std::string server = Normalize(remote); !server.empty()) {
        Use(server);
        return;
    }
    if (server_.empty() && !candidate_.empty())
        Probe(candidate_);
}

// Naming the server already in use changes nothing. A new one is taken as reachable until a
// request shows otherwise, listeners are told, and the work that waited for a server starts.
void WorldLeaderboard::Use(const std::string& server) {
    if (server == server_)
        return;
    server_ = server;
    reachable_ = true;
    Logger::Debug("world leaderboard: ", server_);
    OnChanged.Raise();
    Kick();
}

// The conditions are tested again when the answer arrives, because a server may have been chosen
// while the probe was out. It skips Classify, so a failed probe neither marks the service
// unreachable nor schedules a retry.
void WorldLeaderboard::Probe(const std::string& candidate) {
    HttpRequest request;
    request.url = candidate + "/healthz";
    request.timeoutSeconds = 10;
    Request(std::move(request), [this, candidate](const HttpResponse& response) {
        // The page's own server may be any web server; only ours answers this.
        if (HealthSaysOk(response) && server_.empty() && fixed_.empty())
            Use(candidate);
    });
}

// Without a client the handler is never called, so a caller that sets busy_ or owes someone an
// answer must rule that case out first, as Kick and FetchBoard do.
void WorldLeaderboard::Request(HttpRequest request, std::function<void(HttpResponse)> done) {
    if (!http_)
        return;
    http_->Send(std::move(request),
                [alive = std::weak_ptr<bool>(alive_), done = std::move(done)](HttpResponse r) {
                    // The weak pointer covers a service that is gone, the flag one whose
                    // destructor has begun. Either way the handler, which uses this, must not run.
                    if (auto a = alive.lock(); a && *a)
                        done(std::move(r));
                });
}

// The token is read from the store for each request, so one obtained by registering again is used
// from the next request on.
HttpRequest WorldLeaderboard::Authorized(const std::string& method, const std::string& path,
                                         std::string body) const {
    HttpRequest request;
    request.method = method;
    request.url = server_ + path;
    request.headers = {{"Content-Type", "application/json"},
                       {"Authorization", "Bearer " + store_.GetString(tokenKey, "")}};
    request.body = std::move(body);
    return request;
}

// Sorts an answer and updates reachable_ on the way, raising OnChanged only when it flips. No
// answer or a 503 means unreachable and Retry; 429 means reachable but Retry; 204 is Done; 404 is
// Final, and so is a redirect status that gets this far.
WorldLeaderboard::Outcome WorldLeaderboard::Classify(const HttpResponse& response) {
    const bool reached = response.Answered() && response.status < 500;
    if (reached != reachable_) {
        reachable_ = reached;
        OnChanged.Raise();
    }
    if (!reached || response.status == 429)
        return Outcome::Retry;
    return response.status >= 200 && response.status < 300 ? Outcome::Done : Outcome::Final;
}

// Waits grow 2, 4, 8 and so on up to 256, then stay at 300 seconds until Settled resets them.
void WorldLeaderboard::RetryLater(const HttpResponse& response) {
    double wait = nextRetry_;
    nextRetry_ = std::min(nextRetry_ * 2, kLongestRetry);
    int asked = 0;
    const std::string header = response.Header("retry-after");
    // The server can lengthen the wait but not shorten it, up to an hour: on a first failure "30"
    // gives 30 seconds, "1" leaves 2, and "7200" gives 3600. A header that is missing, or is a
    // date starting with a letter, does not parse and leaves the wait alone.
    if (auto [ptr, ec] = std::from_chars(header.data(), header.data() + header.size(), asked);
        ec == std::errc() && asked > 0)
        wait = std::max(wait, std::min(double(asked), 3600.0));
    // While this is set Kick returns at once, so other callers cannot cut the wait short. The
    // timer clears it before its own Kick for the same reason.
    waitingRetry_ = true;
    timer_.After(wait, [this, alive = std::weak_ptr<bool>(alive_)] {
        if (auto a = alive.lock(); !a || !*a)
            return;
        waitingRetry_ = false;
        Kick();
    });
    // Nothing goes out meanwhile: a board that waited for the queue is asked for now.
    SendWaitingBoards();
}

void WorldLeaderboard::Settled() {
    nextRetry_ = kFirstRetry;
}

// Emptied keys read as missing, so the next Kick registers anew. Tickets go too, but queued runs
// and the run in play are left in the store.
void WorldLeaderboard::ForgetPlayer() {
    Logger::Warning("world leaderboard: the server does not know this player; registering again");
    platform::WriteGroup group(store_);
    store_.SetString(playerKey, "");
    store_.SetString(tokenKey, "");
    // Its tickets were that player's.
    store_.SetString(rankTicketKey, "");
    store_.SetString(dailyTicketKey, "");
}

std::string WorldLeaderboard::PlayerId() const {
    return store_.GetString(playerKey, "");
}

// The wish stays set for the life of the service, so a ticket used up by BeginRun is replaced
// without asking again.
void WorldLeaderboard::Prefetch() {
    wantTickets_ = true;
    Kick();
}

// Can be called at any time and as often as wanted: it starts at most one step of the chain and
// returns when one is under way or a retry is pending.
void WorldLeaderboard::Kick() {
    if (!http_ || server_.empty() || busy_ || waitingRetry_)
        return;
    // Finishing a run and starting a ticket need the token, so registering comes first. When it
    // was refused, waiting boards are still sent, since they carry no token.
    if (PlayerId().empty() || store_.GetString(tokenKey, "").empty()) {
        if (registerRefused_) {
            SendWaitingBoards();
            return;
        }
        Register();
        return;
    }
    // Runs go before boards and tickets. The handler calls Kick again, so the queue drains one
    // entry per answer.
    if (!queue_.Empty()) {
        SendFront();
        return;
    }
    SendWaitingBoards();
    if (!wantTickets_)
        return;
    // One request per pass; its answer brings control back here for the next. The daily ticket
    // comes after the challenge because HeldTicket needs the challenge's seed to judge it.
    if (!rankTicketRefused_ && !HeldTicket(RunKind::Rank)) {
        StartTicket(RunKind::Rank);
    } else if (!dailyRefused_ && !DailyCurrent()) {
        FetchDaily();
    } else if (!dailyTicketRefused_ && DailyCurrent() && !HeldTicket(RunKind::Daily)) {
        StartTicket(RunKind::Daily);
    }
}

void WorldLeaderboard::Register() {
    HttpRequest request;
    request.method = "POST";
    request.url = server_ + "/v1/players";
    request.headers = {{"Content-Type", "application/json"}};
    request.body = "{}";
    // Set before the request is handed over, so the handler that clears it cannot come first.
    busy_ = true;
    Request(std::move(request), [this](const HttpResponse& response) {
        // Cleared before anything else, or the Kick at the end of this handler would return
        // without doing anything.
        busy_ = false;
        switch (Classify(response)) {
            case Outcome::Retry:
                RetryLater(response);
                return;
            case Outcome::Done:
                // The id later goes into a board's query, so one that is not a plain path part is
                // turned down along with an unreadable answer.
                if (const auto credentials = world::ParseCredentials(response.body);
                    credentials && IsPathPart(credentials->player)) {
                    platform::WriteGroup group(store_);
                    store_.SetString(playerKey, credentials->player);
                    store_.SetString(tokenKey, credentials->token);
                    Settled();
                    Logger::Debug("world leaderboard: registered as ", credentials->player);
                } else {
                    Logger::Warning(
                        "world leaderboard: the server's answer to registering is "
                        "not one; not asking again until the next start");
                    registerRefused_ = true;
                }
                break;
            case Outcome::Final:
                Logger::Warning("world leaderboard: registering was refused (",
                                world::DescribeError(response.status, response.body), ")");
                registerRefused_ = true;
                break;
        }
        Kick();
    });
}

void WorldLeaderboard::SendFront() {
    const std::optional<world::Finished> entry = world::LoadFinished(queue_.Front().value_or(""));
    // An unreadable entry would block the runs behind it for good, so it is taken out and Kick
    // moves on. busy_ is not set yet, so that Kick can start the next one.
    if (!entry || !IsPathPart(entry->run)) {
        Logger::Warning("world leaderboard: a queued run cannot be read; it is dropped");
        queue_.PopFront();
        Kick();
        return;
    }
    const std::string run = entry->run;
    busy_ = true;
    Request(Authorized("POST", "/v1/runs/" + run + "/finish", entry->body),
            [this, run](const HttpResponse& response) {
                busy_ = false;
                const Outcome outcome = Classify(response);
                // The entry stays at the front of the queue and is sent again after the wait.
                if (outcome == Outcome::Retry) {
                    RetryLater(response);
                    return;
                }
                if (outcome == Outcome::Done) {
                    Settled();
                    Logger::Debug("world leaderboard: run ", run, " is on the board");
                } else if (response.status == 409) {
                    // Sent before, and the answer never got home: it is recorded.
                    Logger::Debug("world leaderboard: run ", run, " was recorded before");
                } else {
                    Logger::Warning("world leaderboard: run ", run, " was refused (",
                                    world::DescribeError(response.status, response.body),
                                    "); it is dropped");
                    // The server no longer accepts the token. The player is forgotten, so the Kick
                    // below registers again before the next queued run goes out.
                    if (response.status == 401)
                        ForgetPlayer();
                }
                // A full queue may have dropped it meanwhile.
                if (const auto front = world::LoadFinished(queue_.Front().value_or(""));
                    front && front->run == run)
                    queue_.PopFront();
                Kick();
            });
}

void WorldLeaderboard::StartTicket(RunKind kind) {
    busy_ = true;
    Request(Authorized("POST", "/v1/runs/start", nlohmann::json({{"board", BoardOf(kind)}}).dump()),
            [this, kind](const HttpResponse& response) {
                busy_ = false;
                // A reference to the flag of this kind, so the branches below serve both kinds and
                // refusing one leaves the other alone.
                bool& refused = kind == RunKind::Rank ? rankTicketRefused_ : dailyTicketRefused_;
                switch (Classify(response)) {
                    case Outcome::Retry:
                        RetryLater(response);
                        return;
                    case Outcome::Done:
                        if (std::optional<world::Ticket> ticket =
                                world::ParseTicketAnswer(response.body)) {
                            if (kind == RunKind::Daily) {
                                if (const auto daily =
                                        world::LoadDaily(store_.GetString(dailyKey, ""))) {
                                    ticket->date = daily->date;
                                    // A new day began between the two: the challenge is asked
                                    // for again, once, and this ticket is for it.
                                    if (daily->seed != ticket->seed && !dailyAskedAgain_) {
                                        // Emptying the stored challenge makes DailyCurrent false,
                                        // so the next Kick fetches it again while this ticket
                                        // stays stored. If the seeds still differ after that, the
                                        // flag stops a second round and the check below gives up
                                        // on daily tickets.
                                        dailyAskedAgain_ = true;
                                        dailyFetched_ = false;
                                        store_.SetString(dailyKey, "");
                                    }
                                }
                            }
                            // Stored before HeldTicket is asked, since that reads the store. The
                            // check then catches a ticket with, say, 3000 seconds left, under the
                            // margin of 3600. For a daily ticket it is skipped while no challenge
                            // is stored, because the ticket cannot be judged yet.
                            store_.SetString(TicketKey(kind), world::StoreTicket(*ticket));
                            Settled();
                            // A ticket that cannot deal a run is not asked for again and again.
                            if (!HeldTicket(kind) &&
                                (kind == RunKind::Rank ||
                                 world::LoadDaily(store_.GetString(dailyKey, "")))) {
                                Logger::Warning("world leaderboard: the server's ", BoardOf(kind),
                                                " ticket cannot deal a run; not asking again "
                                                "until the next start");
                                refused = true;
                            }
                        } else {
                            Logger::Warning("world leaderboard: the server's ticket is not one");
                            refused = true;
                        }
                        break;
                    case Outcome::Final:
                        // A 401 concerns the player, not the ticket, so the refused flag stays
                        // clear and a ticket is asked for again after registering.
                        if (response.status == 401) {
                            ForgetPlayer();
                        } else {
                            Logger::Warning("world leaderboard: no ", BoardOf(kind), " ticket (",
                                            world::DescribeError(response.status, response.body),
                                            ")");
                            refused = true;
                        }
                        break;
                }
                OnChanged.Raise();
                Kick();
            });
}

// Needs no token, so it is a plain request without the authorization header.
void WorldLeaderboard::FetchDaily() {
    HttpRequest request;
    request.url = server_ + "/v1/daily";
    busy_ = true;
    Request(std::move(request), [this](const HttpResponse& response) {
        busy_ = false;
        switch (Classify(response)) {
            case Outcome::Retry:
                RetryLater(response);
                return;
            case Outcome::Done:
                if (const auto daily = world::ParseDaily(response.body)) {
                    store_.SetString(dailyKey, world::StoreDaily(*daily));
                    dailyFetched_ = true;
                    Settled();
                } else {
                    Logger::Warning("world leaderboard: the daily challenge is not readable");
                    // An unreadable challenge is not retried: without this flag the Kick below
                    // would fetch it again at once, and so on without end.
                    dailyRefused_ = true;
                }
                break;
            case Outcome::Final:
                Logger::Warning("world leaderboard: no daily challenge (",
                                world::DescribeError(response.status, response.body), ")");
                dailyRefused_ = true;
                break;
        }
        OnChanged.Raise();
        Kick();
    });
}

// Judges the stored ticket afresh on each call and changes nothing; an expired one stays in the
// store until a new one replaces it.
std::optional<world::Ticket> WorldLeaderboard::HeldTicket(RunKind kind) const {
    std::optional<world::Ticket> ticket = world::LoadTicket(store_.GetString(TicketKey(kind), ""));
    // Exactly 3600 seconds left still counts, 3599 does not. An expired ticket gives a negative
    // difference and fails the same test.
    if (!ticket || ticket->expires - Now() < kTicketMargin)
        return std::nullopt;
    if (kind == RunKind::Daily) {
        // The day's seed names the day: a ticket of another day deals another challenge.
        const auto daily = world::LoadDaily(store_.GetString(dailyKey, ""));
        if (!daily || !DailyCurrent() || daily->seed != ticket->seed)
            return std::nullopt;
    }
    return ticket;
}

// A challenge fetched since the start counts whatever the device's date says. One left from an
// earlier start counts only if its date is today's in UTC, so a stored 2026-03-01 is stale on
// 2026-03-02 until fetched again.
bool WorldLeaderboard::DailyCurrent() const {
    const auto daily = world::LoadDaily(store_.GetString(dailyKey, ""));
    return daily && (dailyFetched_ || daily->date == world::UtcDate(Now()));
}

WorldLeaderboard::DailyState WorldLeaderboard::Daily() const {
    if (!Configured())
        return DailyState::Off;
    // Tested before reachability, so a challenge and ticket already at hand can be played while
    // the server is away.
    if (HeldTicket(RunKind::Daily))
        return DailyState::Ready;
    if (!reachable_ || registerRefused_ || dailyRefused_ || dailyTicketRefused_)
        return DailyState::Unreachable;
    return DailyState::Waiting;
}

std::optional<world::Daily> WorldLeaderboard::TodaysDaily() const {
    if (Daily() != DailyState::Ready)
        return std::nullopt;
    return world::LoadDaily(store_.GetString(dailyKey, ""));
}

// Turns the ticket into the stored run and returns its seed. The ticket is copied out first, so
// the seed is still there after its key has been emptied.
std::optional<rules::Seed> WorldLeaderboard::BeginRun(RunKind kind) {
    std::optional<world::Ticket> ticket = HeldTicket(kind);
    {
        platform::WriteGroup group(store_);
        // With no ticket the previous run's record must go as well, or AddLevel would append this
        // run's levels to it.
        if (!ticket) {
            if (!store_.GetString(runKey, "").empty())
                store_.SetString(runKey, "");
            return std::nullopt;
        }
        world::RunInPlay run;
        run.board = BoardOf(kind);
        run.run = ticket->run;
        run.seed = ticket->seed;
        if (kind == RunKind::Daily) {
            if (const auto daily = world::LoadDaily(store_.GetString(dailyKey, ""))) {
                run.number = daily->number;
                run.kinds = daily->kinds;
                run.hash = daily->hash;
            }
        }
        store_.SetString(runKey, world::StoreRun(run));
        // A ticket deals one run: starting over takes the next one.
        store_.SetString(TicketKey(kind), "");
    }
    // Called after the write group's scope has closed; with Prefetch in effect it goes for the
    // ticket of the next run.
    Kick();
    return ticket->seed;
}

std::optional<world::RunInPlay> WorldLeaderboard::CurrentRun() const {
    return world::LoadRun(store_.GetString(runKey, ""));
}

// Reads the stored run, appends and writes it back, so nothing lives only in memory between
// levels. Levels must be added in the order played. Without a run it does nothing, so callers need
// not check.
void WorldLeaderboard::AddLevel(const std::string& hash, const std::string& runText) {
    std::optional<world::RunInPlay> run = CurrentRun();
    if (!run)
        return;
    run->levels.push_back({hash, runText});
    store_.SetString(runKey, world::StoreRun(*run));
}

// The mark is stored with the run, so it survives a restart and FinishRun sees it however many
// levels follow.
void WorldLeaderboard::BreakRun() {
    std::optional<world::RunInPlay> run = CurrentRun();
    if (!run || run->broken)
        return;
    run->broken = true;
    store_.SetString(runKey, world::StoreRun(*run));
}

bool WorldLeaderboard::FinishRun(const std::string& name, int score) {
    const std::optional<world::RunInPlay> run = CurrentRun();
    bool queued = false;
    {
        platform::WriteGroup group(store_);
        // The name is kept even when there is no run to send, so LastName can offer it next time.
        store_.SetString(nameKey, name);
        if (run) {
            // The record is emptied whether or not the run is sent, so a second call finds no run
            // and queues nothing. Removing it and pushing to the queue share one write group.
            store_.SetString(runKey, "");
            if (run->broken || run->levels.empty()) {
                Logger::Warning("world leaderboard: run ", run->run,
                                " has a level that cannot be replayed; it is not sent");
            } else {
                queue_.Push(world::StoreFinished(
                    {run->run, run->board, world::FinishBody(name, score, run->levels)}));
                queued = true;
            }
        }
    }
    if (queued)
        Kick();
    return queued;
}

// Drops the run unsent; the ticket behind it was already used up by BeginRun.
void WorldLeaderboard::EndRun() {
    if (!store_.GetString(runKey, "").empty())
        store_.SetString(runKey, "");
}

std::string WorldLeaderboard::LastName() const {
    return store_.GetString(nameKey, "");
}

// Answers nothing, sends at once or waits for the queue, depending on the state.
void WorldLeaderboard::FetchBoard(const std::string& board,
                                  std::function<void(std::optional<world::Board>)> done) {
    if (!http_ || server_.empty() || !IsPathPart(board)) {
        // A zero delay goes through the timer, so the caller gets its answer after this call has
        // returned, as with a real request.
        timer_.After(0, [done = std::move(done)] { done(std::nullopt); });
        return;
    }
    // Waiting makes sense only while the queue can move. With the server unreachable, a retry
    // pending or registering refused, the board is sent straight away. One that waits leaves when
    // the queue is empty or when sending runs into a retry.
    if (!queue_.Empty() && reachable_ && !waitingRetry_ && !registerRefused_) {
        waitingBoards_.emplace_back(board, std::move(done));
        Kick();
        return;
    }
    SendBoard(board, std::move(done));
}

void WorldLeaderboard::SendWaitingBoards() {
    // The list is moved out first, so a board asked for while these are being sent joins a fresh
    // list and does not disturb the loop.
    auto waiting = std::move(waitingBoards_);
    waitingBoards_.clear();
    for (auto& [board, done] : waiting)
        SendBoard(board, std::move(done));
}

void WorldLeaderboard::SendBoard(const std::string& board,
                                 std::function<void(std::optional<world::Board>)> done) {
    HttpRequest request;
    request.url = server_ + "/v1/boards/" + board + "?limit=" + std::to_string(kBoardRows);
    // The id is captured with the request, so rows are matched against the player it was sent for
    // even if the player changes meanwhile. Board "daily" for player "p1" asks for
    // "/v1/boards/daily?limit=100&around=p1"; without an id the last part is left out.
    const std::string player = PlayerId();
    if (IsPathPart(player))
        request.url += "&around=" + player;
    request.timeoutSeconds = 10;
    Request(std::move(request), [this, player, done = std::move(done)](const HttpResponse& r) {
        std::optional<world::Board> board;
        // A failed board schedules no retry: Classify still updates the reachability, and the
        // caller is handed nothing.
        if (Classify(r) == Outcome::Done)
            board = world::ParseBoard(r.body);
        // Marks the player's rows by id and keeps marks already set. The check for an empty id
        // matters, since rows without an id would otherwise all match a player who has not
        // registered.
        if (board && !player.empty()) {
            for (world::Row& row : board->top)
                row.me = row.me || row.player == player;
            for (world::Row& row : board->around)
                row.me = row.me || row.player == player;
        }
        done(std::move(board));
    });
}

}  // namespace game
