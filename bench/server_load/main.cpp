// The leaderboard server under load, on loopback only: verified ranked runs a second, the board
// lookup's latency at 10^4..10^6 players and the server's memory, on SQLite and on PostgreSQL.
// Every measure is the median of a few runs; every run sends a fixed number of requests and
// stops at a time limit.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <pqxx/pqxx>
#include <random>
#include <sstream>
#include <thread>

#include "load.h"
#include "server/postgres_store.h"
#include "server/sqlite_store.h"
#include "stats.h"

namespace {

using Clock = std::chrono::steady_clock;
using bench::HttpClient;
using bench::Server;
using json = nlohmann::json;

constexpr const char* kAsyncRow =
    "verified runs/s, 8 server threads, synchronous_commit=off (not durable)";

struct Settings {
    std::string server;  // the tiletray-server binary
    std::string work;    // scratch folder for databases and server logs
    std::string levels = std::string(TILETRAY_ASSET_DIR) + "/levels";
    std::string config = std::string(TILETRAY_ASSET_DIR) + "/config/game.json";
    std::string postgres;  // "postgresql://USER:PASSWORD@127.0.0.1:PORT", empty: not measured
    std::vector<std::string> stores = {"sqlite", "postgresql"};
    int runs = 7;
    int submissions = 3000;  // runs started and finished in each measured run
    int players = 1000;      // who start them, in turn
    int clients = 32;        // connections the load comes over
    int lookups = 2000;      // board requests in each measured run
    int lookupClients = 8;
    int maxLevels = 60;  // the casual player's run ends here if it has not lost before
    std::vector<int> sizes = {10000, 100000, 1000000};
    double timeLimit = 120;  // seconds for one phase of one run, after which it stops
    bool asyncCommitRow = true;
    bool submissionsToo = true, lookupsToo = true;
};

Clock::time_point Deadline(Clock::time_point from, double seconds) {
    return from +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

void Say(const std::string& text) {
    std::cerr << "server_load: " << text << std::endl;
}

// A fresh database for one measure: a file, or a database on the PostgreSQL server.
std::string FreshDatabase(const Settings& s, const std::string& store, const std::string& name) {
    if (store == "sqlite") {
        const std::string path = s.work + "/" + name + ".db";
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path + suffix);
        return "sqlite:" + path;
    }
    pqxx::connection admin{s.postgres + "/postgres"};
    pqxx::nontransaction work{admin};
    work.exec("DROP DATABASE IF EXISTS " + work.quote_name(name) + " WITH (FORCE)");
    work.exec("CREATE DATABASE " + work.quote_name(name));
    return s.postgres + "/" + name;
}

struct Player {
    std::string id, token;
};

std::vector<Player> CreatePlayers(unsigned short port, int count) {
    std::vector<Player> players(static_cast<size_t>(count));
    std::vector<std::unique_ptr<HttpClient>> clients;
    for (int i = 0; i < 16; ++i)
        clients.push_back(std::make_unique<HttpClient>(port));
    bench::RunJobs(count, 16, Clock::now() + std::chrono::seconds(120), [&](int i, int t) {
        const auto reply = clients[static_cast<size_t>(t)]->Send(true, "/v1/players", "{}");
        if (reply.status == 201) {
            const json body = json::parse(reply.body);
            players[static_cast<size_t>(i)] = {body["player"], body["token"]};
        }
    });
    return players;
}

struct SubmissionFigure {
    std::vector<double> perSecond;  // one a measured run
    int refused = 0;                // answers other than 201 and 200, over every run
    std::string firstRefusal;
    double levelsPerRun = 0;
};

// Runs started and finished through the server with `threads` worker threads: each measured run
// starts `submissions` runs (timed), plays them as the casual player would (not timed: the
// player's side), then finishes them (timed).
SubmissionFigure MeasureSubmissions(const Settings& s, const server::Catalogue& levels,
                                    const std::string& store, int threads,
                                    const std::string& dbSuffix = {},
                                    const std::string& name = {}) {
    SubmissionFigure figure;
    const std::string db =
        FreshDatabase(s, store, "submissions_" + std::to_string(threads) + name) + dbSuffix;
    Server server;
    std::string error;
    if (!server.Start(s.server,
                      {"--db", db, "--threads", std::to_string(threads), "--rate-address", "0",
                       "--rate-player", "0", "--levels", s.levels, "--config", s.config},
                      s.work, error)) {
        Say(error);
        figure.firstRefusal = error;
        return figure;
    }
    const std::vector<Player> players = CreatePlayers(server.Port(), s.players);
    std::vector<std::unique_ptr<HttpClient>> clients;
    for (int i = 0; i < s.clients; ++i)
        clients.push_back(std::make_unique<HttpClient>(server.Port()));
    std::mutex mutex;
    const auto refuse = [&](const HttpClient::Reply& reply) {
        std::lock_guard lock(mutex);
        if (figure.refused++ == 0)
            figure.firstRefusal = std::to_string(reply.status) + " " + reply.body;
    };
    long levelsPlayed = 0;
    for (int run = 0; run < s.runs; ++run) {
        const int n = s.submissions;
        std::vector<std::string> ids(static_cast<size_t>(n)), seeds(static_cast<size_t>(n)),
            bodies(static_cast<size_t>(n));
        const Player* owner = players.data();
        const auto playerOf = [&](int i) -> const Player& {
            return owner[static_cast<size_t>(i) % players.size()];
        };
        auto begin = Clock::now();
        const int started =
            bench::RunJobs(n, s.clients, Deadline(begin, s.timeLimit), [&](int i, int t) {
                const auto reply = clients[static_cast<size_t>(t)]->Send(
                    true, "/v1/runs/start", R"({"board":"rank"})", playerOf(i).token);
                if (reply.status != 201)
                    return refuse(reply);
                const json body = json::parse(reply.body);
                ids[static_cast<size_t>(i)] = body["run"];
                seeds[static_cast<size_t>(i)] = body["seed"];
            });
        const double startSeconds = std::chrono::duration<double>(Clock::now() - begin).count();

        const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        std::atomic<long> levelCount{0};
        bench::RunJobs(n, cores, Deadline(Clock::now(), s.timeLimit), [&](int i, int) {
            if (seeds[static_cast<size_t>(i)].empty())
                return;
            int score = 0;
            bodies[static_cast<size_t>(i)] = bench::PlayRankedRun(
                levels, seeds[static_cast<size_t>(i)], s.maxLevels, "Casual", &score);
            levelCount +=
                static_cast<long>(json::parse(bodies[static_cast<size_t>(i)])["levels"].size());
        });
        levelsPlayed += levelCount;

        begin = Clock::now();
        std::atomic<int> finished{0};
        bench::RunJobs(n, s.clients, Deadline(begin, s.timeLimit), [&](int i, int t) {
            if (bodies[static_cast<size_t>(i)].empty())
                return;
            const auto reply = clients[static_cast<size_t>(t)]->Send(
                true, "/v1/runs/" + ids[static_cast<size_t>(i)] + "/finish",
                bodies[static_cast<size_t>(i)], playerOf(i).token);
            if (reply.status != 200)
                return refuse(reply);
            ++finished;
        });
        const double finishSeconds = std::chrono::duration<double>(Clock::now() - begin).count();
        figure.perSecond.push_back(finished / (startSeconds + finishSeconds));
        Say(store + ", " + std::to_string(threads) + " threads" + name + ": " +
            std::to_string(started) + " started in " + std::to_string(startSeconds) + " s, " +
            std::to_string(finished.load()) + " finished in " + std::to_string(finishSeconds) +
            " s");
    }
    figure.levelsPerRun = double(levelsPlayed) / double(std::max(1, s.runs * s.submissions));
    server.Stop();
    return figure;
}

// The boards the lookups read: `count` players with scores as a ranked run's spread (many
// short runs, a long tail of long ones) over one week.
std::vector<server::Entry> MakeEntries(int from, int to) {
    std::vector<server::Entry> entries;
    entries.reserve(static_cast<size_t>(to - from));
    for (int i = from; i < to; ++i) {
        std::mt19937_64 random(static_cast<uint64_t>(i) * 0x9e3779b97f4a7c15ULL + 1);
        char id[35];
        std::snprintf(id, sizeof id, "p_%016llx%016llx", static_cast<unsigned long long>(random()),
                      static_cast<unsigned long long>(random()));
        std::lognormal_distribution<double> score(7.5, 1.0);
        std::uniform_int_distribution<int64_t> at(0, 7LL * 24 * 3600 * 1000);
        entries.push_back({id, "Player " + std::to_string(i),
                           std::min<int64_t>(static_cast<int64_t>(score(random)), 200000),
                           1'798'000'000'000 + at(random)});
    }
    return entries;
}

// Puts entries [from, to) on the all-time board straight into the store, not through HTTP.
bool Load(const std::string& store, const std::string& db, int from, int to, std::string& error) {
    const std::vector<server::Entry> entries = MakeEntries(from, to);
    if (store == "postgresql") {
        auto pg = server::PostgresStore::Open(db, 1, error);
        if (!pg)
            return false;
        pg->Import("rank", entries);
        return true;
    }
    // SQLite through the store's own calls, as finished runs, from one writer.
    auto lite = server::SqliteStore::Open(db.substr(7), 1, error);
    if (!lite)
        return false;
    for (const server::Entry& e : entries) {
        server::Ticket ticket{"r_" + e.player.substr(2), e.player, "rank",   "",
                              std::string(64, '0'),      e.at,     e.at + 1, 0};
        const server::Submission submission{"rank", e.name, e.score};
        if (!lite->CreateTicket(ticket) ||
            lite->FinishTicket(ticket.id, e.player, e.at, {&submission, 1}) !=
                server::FinishStatus::Done) {
            error = "cannot load " + e.player;
            return false;
        }
    }
    return true;
}

struct LookupFigure {
    std::vector<double> p50, p99;  // milliseconds, one a measured run
    int failed = 0;
    long peakRssKb = 0;
};

LookupFigure MeasureLookups(const Settings& s, const std::string& db, int players) {
    LookupFigure figure;
    Server server;
    std::string error;
    if (!server.Start(s.server,
                      {"--db", db, "--threads", "8", "--rate-address", "0", "--rate-player", "0",
                       "--levels", s.levels, "--config", s.config},
                      s.work, error)) {
        Say(error);
        figure.failed = -1;
        return figure;
    }
    std::vector<std::unique_ptr<HttpClient>> clients;
    for (int i = 0; i < s.lookupClients; ++i)
        clients.push_back(std::make_unique<HttpClient>(server.Port()));
    std::mt19937 pick(static_cast<unsigned>(players));
    std::uniform_int_distribution<int> who(0, players - 1);
    std::mutex mutex;
    for (int run = -1; run < s.runs; ++run) {  // run -1 warms the caches up and is not kept
        // Each lookup is around a loaded player picked at random.
        std::vector<std::string> targets;
        for (int i = 0; i < s.lookups; ++i) {
            const int p = who(pick);
            targets.push_back("/v1/boards/rank?limit=100&around=" +
                              MakeEntries(p, p + 1)[0].player);
        }
        std::vector<double> ms(static_cast<size_t>(s.lookups), -1);
        bench::RunJobs(
            s.lookups, s.lookupClients, Deadline(Clock::now(), s.timeLimit), [&](int i, int t) {
                const auto begin = Clock::now();
                const auto reply =
                    clients[static_cast<size_t>(t)]->Send(false, targets[static_cast<size_t>(i)]);
                const double took =
                    std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
                const bool ok =
                    reply.status == 200 && reply.body.find("\"me\":true") != std::string::npos;
                std::lock_guard lock(mutex);
                if (!ok)
                    ++figure.failed;
                ms[static_cast<size_t>(i)] = took;
            });
        if (run < 0)
            continue;
        std::vector<double> done;
        for (double m : ms) {
            if (m >= 0)
                done.push_back(m);
        }
        figure.p50.push_back(bench::Quantile(done, 0.50));
        figure.p99.push_back(bench::Quantile(done, 0.99));
    }
    figure.peakRssKb = server.PeakRssKb();
    server.Stop();
    return figure;
}

std::string Fixed(double value, int digits) {
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(digits);
    out << value;
    return out.str();
}

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    double one = 0;
    in >> one;
    return Fixed(one, 1);
}


bool ParseArgs(int argc, char** argv, Settings& s) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw std::runtime_error(a + " needs a value");
            return argv[++i];
        };
        if (a == "--server")
            s.server = value();
        else if (a == "--work")
            s.work = value();
        else if (a == "--levels")
            s.levels = value();
        else if (a == "--config")
            s.config = value();
        else if (a == "--runs")
            s.runs = std::stoi(value());
        else if (a == "--submissions")
            s.submissions = std::stoi(value());
        else if (a == "--lookups")
            s.lookups = std::stoi(value());
        else if (a == "--stores") {
            s.stores.clear();
            std::stringstream list(value());
            for (std::string item; std::getline(list, item, ',');)
                s.stores.push_back(item);
        } else if (a == "--sizes") {
            s.sizes.clear();
            std::stringstream list(value());
            for (std::string item; std::getline(list, item, ',');)
                s.sizes.push_back(std::stoi(item));
        } else if (a == "--only") {
            const std::string only = value();
            s.submissionsToo = only == "submissions";
            s.lookupsToo = only == "lookups";
        } else if (a == "--time-limit")
            s.timeLimit = std::stod(value());
        else if (a == "--quick") {
            s.runs = 3;
            s.submissions = 300;
            s.players = 100;
            s.lookups = 300;
            s.sizes = {10000};
            s.asyncCommitRow = false;
        } else {
            std::cerr << "usage: server_load --server BIN --work DIR [--runs N] [--submissions N]\n"
                         "       [--lookups N] [--sizes N,N,...] [--stores sqlite,postgresql]\n"
                         "       [--time-limit SECONDS] [--quick] [--only submissions|lookups]\n"
                         "       [--levels DIR] [--config FILE]\n"
                         "PostgreSQL is measured when TILETRAY_POSTGRES names a server\n"
                         "(postgresql://USER:PASSWORD@127.0.0.1:PORT) it may make databases on.\n";
            return false;
        }
    }
    if (const char* pg = std::getenv("TILETRAY_POSTGRES"))
        s.postgres = pg;
    return !s.server.empty() && !s.work.empty();
}

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    try {
        if (!ParseArgs(argc, argv, s))
            return 2;
    } catch (const std::exception& e) {
        std::cerr << "server_load: " << e.what() << "\n";
        return 2;
    }
    std::filesystem::create_directories(s.work);
    std::string error;
    const auto levels = server::Catalogue::Load(s.levels, s.config, error);
    if (!levels) {
        Say(error);
        return 1;
    }
    const std::string loadBefore = LoadAverage();
    std::vector<std::string> stores;
    for (const std::string& store : s.stores) {
        if (store == "postgresql" && s.postgres.empty()) {
            Say("PostgreSQL is not measured: TILETRAY_POSTGRES is not set");
            continue;
        }
        stores.push_back(store);
    }

    std::map<std::string, std::map<std::string, std::string>> cells;  // row -> store -> text
    // The rows in the table's order; a row no store measured is left out.
    std::vector<std::string> rows;
    for (int threads : {2, 8, 32})
        rows.push_back("verified runs/s, " + std::to_string(threads) + " server threads");
    rows.push_back(kAsyncRow);
    const auto put = [&](const std::string& row, const std::string& store,
                         const std::string& text) {
        if (std::find(rows.begin(), rows.end(), row) == rows.end())
            rows.push_back(row);
        cells[row][store] = text;
    };
    double levelsPerRun = 0;
    for (const std::string& store : stores) {
        // 32 is beyond the server's default (at most 8): how far more requests in flight go.
        for (int threads : {2, 8, 32}) {
            if (!s.submissionsToo)
                break;
            const SubmissionFigure f = MeasureSubmissions(s, *levels, store, threads);
            levelsPerRun = std::max(levelsPerRun, f.levelsPerRun);
            std::string text =
                f.perSecond.empty() ? "failed" : Fixed(bench::Median(f.perSecond), 0);
            if (f.refused > 0)
                text += " (" + std::to_string(f.refused) +
                        " refused: " + f.firstRefusal.substr(0, 80) + ")";
            put("verified runs/s, " + std::to_string(threads) + " server threads", store, text);
        }
        if (store == "postgresql" && s.asyncCommitRow && s.submissionsToo) {
            const SubmissionFigure f = MeasureSubmissions(
                s, *levels, store, 8, "?options=-c%20synchronous_commit%3Doff", "_async");
            put(kAsyncRow, store,
                f.perSecond.empty() ? "failed" : Fixed(bench::Median(f.perSecond), 0));
        }
        if (!s.lookupsToo)
            continue;
        const std::string db = FreshDatabase(s, store, "lookups");
        int loaded = 0;
        for (int size : s.sizes) {
            const auto begin = Clock::now();
            if (!Load(store, db, loaded, size, error)) {
                Say(error);
                break;
            }
            Say(store + ": " + std::to_string(size) + " players loaded in " +
                Fixed(std::chrono::duration<double>(Clock::now() - begin).count(), 1) + " s");
            loaded = size;
            const LookupFigure f = MeasureLookups(s, db, size);
            std::string text = f.p50.empty() ? "failed"
                                             : Fixed(bench::Median(f.p50), 2) + " / " +
                                                   Fixed(bench::Median(f.p99), 2) + " ms";
            if (f.failed > 0)
                text += " (" + std::to_string(f.failed) + " failed)";
            put("GET /v1/boards/rank?limit=100&around=P p50 / p99, " + std::to_string(size) +
                    " players",
                store, text);
            if (size == s.sizes.back())
                put("server peak RSS, " + std::to_string(size) + " players", store,
                    Fixed(double(f.peakRssKb) / 1024.0, 1) + " MiB");
        }
    }

    std::cout << "Leaderboard server, median of " << s.runs << " runs (bench/server_load)\n"
              << "Machine: " << bench::Machine() << "; load average " << loadBefore << " at the start, "
              << LoadAverage() << " at the end\n"
              << "Runs: the casual player's ranked runs, " << Fixed(levelsPerRun, 1)
              << " levels each on average, started and finished over " << s.clients
              << " keep-alive connections; lookups over " << s.lookupClients << ".\n\n"
              << "| measure |";
    for (const std::string& store : stores)
        std::cout << " " << (store == "sqlite" ? "SQLite" : "PostgreSQL") << " |";
    std::cout << "\n|---|";
    for (size_t i = 0; i < stores.size(); ++i)
        std::cout << "---|";
    std::cout << "\n";
    for (const std::string& row : rows) {
        if (cells[row].empty())
            continue;
        std::cout << "| " << row << " |";
        for (const std::string& store : stores) {
            const auto it = cells[row].find(store);
            std::cout << " " << (it == cells[row].end() ? "–" : it->second) << " |";
        }
        std::cout << "\n";
    }
    return 0;
}
