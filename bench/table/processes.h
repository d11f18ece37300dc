#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// CLOCK_MONOTONIC in nanoseconds, the clock the measured programs write their first frame in.
int64_t MonotonicNs();
void SleepSeconds(double seconds);
// The machine a run measured: its CPU, the cores this process may use, memory and kernel.
std::string Machine();

struct Ended {
    // The exit code, or 128 + the signal that ended it; -1 when it could not be waited for.
    int code = -1;
    // Peak resident memory, the largest of the process and of any child it waited for
    // (wait4's ru_maxrss).
    long peakRssKb = 0;
    // Whether it had to be killed because it did not end in time.
    bool killed = false;
};

// One measured program. Its output goes to files; it is ended (SIGTERM, then SIGKILL) when the
// object goes, if it still runs.
class Child {
public:
    Child() = default;
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Starts `argv`; stdout goes to `outPath` (appended) and stderr to `errPath` (appended).
    bool Start(const std::vector<std::string>& argv, const std::string& outPath,
               const std::string& errPath, std::string* error);
    pid_t Pid() const { return pid_; }
    // CLOCK_MONOTONIC just before the process was created.
    int64_t StartedNs() const { return startedNs_; }
    // False once it has ended (its figures are then in Result()).
    bool Running();
    // CPU time (user + system, every thread) the process has used so far; nullopt when unknown.
    std::optional<double> CpuSeconds() const;
    // The process's own peak resident memory so far (VmHWM), without the children it ran (a
    // probe it started and waited for); nullopt when unknown.
    std::optional<long> OwnPeakRssKb() const;
    // Asks it to close as a window manager would (SIGTERM, which SDL turns into a quit), waits
    // up to `timeout` seconds, then kills it.
    Ended Stop(double timeout);
    // Waits up to `timeout` seconds for it to end by itself, then kills it.
    Ended Wait(double timeout);
    const Ended& Result() const { return result_; }

private:
    bool Reap(bool block);
    pid_t pid_ = -1;
    int64_t startedNs_ = 0;
    Ended result_;
};

// The value of the first line "KEY VALUE" in `path`, polled until it appears, the child ends or
// `timeout` seconds pass.
std::optional<long long> WaitForValue(const std::string& path, const std::string& key, Child& child,
                                      double timeout);

}  // namespace bench
