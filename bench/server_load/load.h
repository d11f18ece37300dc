#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "processes.h"
#include "server/catalogue.h"

namespace bench {

// One keep-alive connection to a server on 127.0.0.1, one request at a time.
class HttpClient {
public:
    struct Reply {
        int status = 0;  // 0: no answer (the connection failed)
        std::string body;
    };

    explicit HttpClient(unsigned short port);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // A GET when `body` is empty and `post` false; `token` is sent as a bearer token.
    Reply Send(bool post, const std::string& target, const std::string& body = {},
               const std::string& token = {});

private:
    struct Impl;
    Impl* impl_;
};

// A tiletray-server started for one measurement on an ephemeral loopback port, stopped (by its
// pid) when the object goes.
class Server {
public:
    // Starts `binary` with `args` (besides --listen 127.0.0.1:0); its output goes to files in
    // `workDir`. False with `error` set when it does not say where it listens in time.
    bool Start(const std::string& binary, const std::vector<std::string>& args,
               const std::string& workDir, std::string& error);
    unsigned short Port() const { return port_; }
    // Its peak resident memory so far (VmHWM), in KiB; 0 when unknown.
    long PeakRssKb() const;
    // True when it stopped by itself within the time, on SIGTERM.
    bool Stop();

private:
    Child child_;
    unsigned short port_ = 0;
};

// A ranked run the casual player makes from `seed` on the server's own levels, as the body of
// its finish: every level dealt as the run deals it, one tap each `gap` seconds, until a level
// is lost or `maxLevels` are won. `score` is the final score.
std::string PlayRankedRun(const server::Catalogue& levels, const std::string& seed, int maxLevels,
                          const std::string& name, int* score);

// Runs `count` jobs on `threads` threads, job i by whichever thread is free, until all are done
// or `deadline` passes; the number of jobs that ran.
int RunJobs(int count, int threads, std::chrono::steady_clock::time_point deadline,
            const std::function<void(int job, int thread)>& job);

}  // namespace bench
