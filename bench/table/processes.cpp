/*
 * Starts one program at a time per Child, samples its CPU time and memory while it runs, and
 * collects its exit figures. A positive pid_ means a child that has not been waited for yet.
 * Running, Wait and Stop all end up in Reap, which fills result_ and sets pid_ back to -1. From
 * then on CpuSeconds and OwnPeakRssKb return nullopt, so their last samples must be taken before
 * the end is noticed.
 */
#include "processes.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace bench {

int64_t MonotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

std::string Machine() {
    std::string cpu;
    std::ifstream info("/proc/cpuinfo");
    for (std::string line; std::getline(info, line);) {
        if (line.rfind("model name", 0) == 0) {
            // The value starts after the colon and one space, hence the 2.
            cpu = line.substr(line.find(':') + 2);
            break;
        }
    }
    long memKb = 0;
    std::ifstream mem("/proc/meminfo");
    for (std::string line; std::getline(mem, line);) {
        if (line.rfind("MemTotal:", 0) == 0)
            memKb = std::atol(line.c_str() + 9);
    }
    utsname u{};
    uname(&u);
    cpu_set_t set;
    CPU_ZERO(&set);
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    // The affinity mask can be narrower than the machine: a process pinned to 4 of 16 CPUs reports
    // "4 of 16 cores". If the mask cannot be read, the online count stands in.
    const int usable = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : int(online);
    const std::string cores =
        usable < online ? std::to_string(usable) + " of " + std::to_string(online) + " cores"
                        : std::to_string(online) + " cores";
    // Both divisions round down, so 16315392 kB becomes 15933 MB and then 15 GB.
    return cpu + ", " + cores + ", " + std::to_string(memKb / 1024 / 1024) + " GB, Linux " +
           u.release;
}

void SleepSeconds(double seconds) {
    if (seconds > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

Child::~Child() {
    // This can block for up to 5 seconds before SIGKILL is used, and it leaves no zombie behind.
    if (Running())
        Stop(5.0);
}

bool Child::Start(const std::vector<std::string>& argv, const std::string& outPath,
                  const std::string& errPath, std::string* error) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // With O_APPEND every write lands at the current end, so both streams may name the same file
    // without overwriting each other.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // posix_spawn finds the end of the arguments by this null. The pointers borrow the strings of
    // argv, which outlive the call.
    args.push_back(nullptr);
    result_ = {};
    startedNs_ = MonotonicNs();
    // The first argument is used as a path, without a search of PATH, so argv must not be empty.
    // Errors come back as the return value, not in errno.
    const int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        pid_ = -1;
        *error = "cannot start " + argv[0] + ": " + std::strerror(rc);
        return false;
    }
    return true;
}

// Returns true when no child is left to wait for, and false only when a non-blocking call finds it
// still running.
bool Child::Reap(bool block) {
    if (pid_ <= 0)
        return true;
    int status = 0;
    rusage usage{};
    const pid_t r = wait4(pid_, &status, block ? 0 : WNOHANG, &usage);
    if (r == 0)
        return false;
    if (r == pid_) {
        // An exit with status 3 gives 3; death by SIGKILL (9) gives 137.
        result_.code = WIFEXITED(status) ? WEXITSTATUS(status)
                                         : (WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1);
        result_.peakRssKb = usage.ru_maxrss;
    }
    // Also reached when wait4 fails, with code still -1, so that pollers stop. A reaped pid may be
    // reused by the system and must not be signalled or sampled again.
    pid_ = -1;
    return true;
}

bool Child::Running() {
    return pid_ > 0 && !Reap(false);
}

std::optional<double> Child::CpuSeconds() const {
    if (pid_ <= 0)
        return std::nullopt;
    // The process's CPU clock counts every thread, in nanoseconds.
    clockid_t clock;
    timespec t{};
    if (clock_getcpuclockid(pid_, &clock) == 0 && clock_gettime(clock, &t) == 0)
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    // Else utime and stime of /proc/PID/stat, in clock ticks (fields 14 and 15).
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name in parentheses may itself hold spaces or a ')', so fields are counted from
    // the last one. Skipping ") " lands on field 3, where the loop starts.
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stoull(field);
        if (i == 15)
            stime = std::stoull(field);
    }
    // At 100 ticks per second, utime 250 and stime 50 give 3.0 seconds.
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

std::optional<long> Child::OwnPeakRssKb() const {
    if (pid_ <= 0)
        return std::nullopt;
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return std::nullopt;
}

Ended Child::Wait(double timeout) {
    const int64_t until = MonotonicNs() + int64_t(timeout * 1e9);
    // The child is checked before the deadline, so one that has ended by itself is not marked
    // killed, even if noticed late.
    while (Running()) {
        if (MonotonicNs() > until) {
            kill(pid_, SIGKILL);
            // SIGKILL cannot be caught, so a blocking wait is used to collect the figures before
            // they are returned.
            Reap(true);
            result_.killed = true;
            break;
        }
        SleepSeconds(0.005);
    }
    return result_;
}

Ended Child::Stop(double timeout) {
    // The check matters because kill with pid -1 would signal every process the caller is allowed
    // to signal.
    if (Running())
        kill(pid_, SIGTERM);
    return Wait(timeout);
}

std::optional<long long> WaitForValue(const std::string& path, const std::string& key, Child& child,
                                      double timeout) {
    const int64_t until = MonotonicNs() + int64_t(timeout * 1e9);
    while (true) {
        // Reopened and read from the top each round, so the file need not exist yet when polling
        // begins.
        std::ifstream in(path);
        std::string k;
        long long value = 0;
        std::string line;
        while (std::getline(in, line)) {
            // A line still being written has no newline yet.
            if (in.eof())
                break;
            std::istringstream words(line);
            if (words >> k >> value && k == key)
                return value;
        }
        if (!child.Running() || MonotonicNs() > until)
            return std::nullopt;
        SleepSeconds(0.002);
    }
}

}  // namespace bench
