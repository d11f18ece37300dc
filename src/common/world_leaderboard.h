#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/event.h"
#include "common/run_queue.h"
#include "common/world_api.h"
#include "platform/http.h"
#include "platform/preferences.h"
#include "platform/timer.h"

namespace game {

// The game's side of the world leaderboard. It registers the player once, fetches run tickets
// (a server-chosen seed for a ranked run, and one for the daily challenge) ahead of time, keeps
// the run being played with a ticket as its levels end, queues the finished run and sends the
// queue in the background, in order and each run once, and fetches boards. Everything it keeps
// lives in the player store, so a kill at any point loses nothing that was finished. Off while
// no server is configured. The token is a secret: it goes to the server and nowhere else.
class WorldLeaderboard {
public:
    static constexpr std::string_view playerKey = "wpi";
    static constexpr std::string_view tokenKey = "wtk";
    static constexpr std::string_view rankTicketKey = "wtr";
    static constexpr std::string_view dailyTicketKey = "wtd";
    static constexpr std::string_view dailyKey = "wdy";
    static constexpr std::string_view runKey = "wcr";
    static constexpr std::string_view nameKey = "wnm";
    // A ticket starts a run only with this long left, so the run can be finished in time.
    static constexpr int64_t kTicketMargin = 3600;
    // Waits after a failed request, doubling from the first to the longest, in seconds.
    static constexpr double kFirstRetry = 2;
    static constexpr double kLongestRetry = 300;
    static constexpr int kBoardRows = 100;

    enum class RunKind { Rank, Daily };
    enum class DailyState {
        // No server is configured.
        Off,
        // Asking for it.
        Waiting,
        // Today's challenge and a ticket for it are at hand.
        Ready,
        // The server cannot be reached (or has no challenge), and none is at hand.
        Unreachable,
    };

    // Unix seconds now.
    using Clock = std::function<int64_t()>;

    // The store, the client and the timer stay owned by the caller and outlive the service; a
    // null client is a game without a network.
    WorldLeaderboard(platform::Preferences& store, platform::Http* http,
                     platform::OneShotTimer& timer, Clock now = {});
    ~WorldLeaderboard();
    WorldLeaderboard(const WorldLeaderboard&) = delete;
    WorldLeaderboard& operator=(const WorldLeaderboard&) = delete;

    // The server named at start (command line, page address), which nothing overrides, and one
    // to ask whether it serves the leaderboard when nothing else names one.
    void Configure(const std::string& fixed, const std::string& candidate);
    // The remote configuration's server, once it has settled (empty: it names none).
    void SetConfigured(const std::string& remote);
    bool Configured() const { return !server_.empty(); }
    const std::string& Server() const { return server_; }
    // False once a request found the server unreachable, until one reaches it again.
    bool Reachable() const { return reachable_; }
    // Something the screens show changed: the server, its reachability, the daily challenge.
    Event<> OnChanged;

    // The home screen: tickets and today's challenge are fetched from now on when missing.
    void Prefetch();
    // Starts the background work that is due: registering, sending the queue, fetching tickets.
    void Kick();

    // A ranked or daily run starts: it takes the ticket of its kind, when an unexpired one is
    // held, and its seed deals the run. Nothing without one: the run is this device's alone.
    std::optional<rules::Seed> BeginRun(RunKind kind);
    // The run being played with a ticket, nothing when there is none.
    std::optional<world::RunInPlay> CurrentRun() const;
    // A level of the run is decided: its level file's fingerprint and its record.
    void AddLevel(const std::string& hash, const std::string& runText);
    // A level of the run cannot be replayed from its record: the run is not sent.
    void BreakRun();
    // The run ends with the player's name and the score the game showed: it is queued and sent
    // in the background. False when nothing is queued (no ticket, a broken or empty run).
    bool FinishRun(const std::string& name, int score);
    // The run ends without a name.
    void EndRun();
    // The name entered last, empty before the first.
    std::string LastName() const;

    DailyState Daily() const;
    // Today's challenge, while it is Ready.
    std::optional<world::Daily> TodaysDaily() const;

    // GET a board ("rank", "rank-week", "daily", ...): the top rows and the player's. While
    // finished runs are being sent, the board waits for them, so it shows the player's own.
    // Nothing when it cannot be had. `done` runs on the main thread, never inside this call.
    void FetchBoard(const std::string& board,
                    std::function<void(std::optional<world::Board>)> done);

    const RunQueue& Queue() const { return queue_; }
    // The player's id on the server, empty before registering.
    std::string PlayerId() const;

private:
    enum class Outcome { Done, Retry, Final };
    void Use(const std::string& server);
    void Probe(const std::string& candidate);
    void Request(platform::HttpRequest request, std::function<void(platform::HttpResponse)> done);
    platform::HttpRequest Authorized(const std::string& method, const std::string& path,
                                     std::string body) const;
    // The reachability an answer shows; a network error or a server error is a retry.
    Outcome Classify(const platform::HttpResponse& response);
    void RetryLater(const platform::HttpResponse& response);
    void Settled();
    void ForgetPlayer();

    void Register();
    void SendFront();
    void StartTicket(RunKind kind);
    void FetchDaily();
    void SendBoard(const std::string& board, std::function<void(std::optional<world::Board>)> done);
    void SendWaitingBoards();

    std::optional<world::Ticket> HeldTicket(RunKind kind) const;
    bool DailyCurrent() const;
    int64_t Now() const;

    platform::Preferences& store_;
    platform::Http* http_;
    platform::OneShotTimer& timer_;
    Clock now_;
    RunQueue queue_;

    std::string fixed_;
    std::string candidate_;
    std::string server_;
    bool reachable_ = true;
    bool wantTickets_ = false;
    // One background request at a time, so the queue goes out in order.
    bool busy_ = false;
    bool waitingRetry_ = false;
    double nextRetry_ = kFirstRetry;
    // What the server refused this run of the game, not to be asked again until the next.
    bool registerRefused_ = false;
    bool rankTicketRefused_ = false;
    bool dailyTicketRefused_ = false;
    bool dailyRefused_ = false;
    // Today's challenge was fetched in this run of the game (a device clock off by a day must
    // not make it look stale for ever).
    bool dailyFetched_ = false;
    // Today's challenge was asked for again because a ticket's seed was not its own.
    bool dailyAskedAgain_ = false;
    std::vector<std::pair<std::string, std::function<void(std::optional<world::Board>)>>>
        waitingBoards_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace game
