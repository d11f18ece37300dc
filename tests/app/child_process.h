#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tests {

// A program run by a test: its output read as it comes, stopped by its own pid.
class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0)
            ::close(out_);
    }

    // Starts `args` (the program first) with its standard output on a pipe and its errors in
    // `errors`.
    bool Start(const std::vector<std::string>& args, const std::string& errors) {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0)
            return false;
        const pid_t pid = ::fork();
        if (pid < 0)
            return false;
        if (pid == 0) {
            ::dup2(pipeEnds[1], 1);
            const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err >= 0)
                ::dup2(err, 2);
            ::close(pipeEnds[0]);
            std::vector<char*> argv;
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(pipeEnds[1]);
        out_ = pipeEnds[0];
        ::fcntl(out_, F_SETFL, O_NONBLOCK);
        pid_ = pid;
        return true;
    }

    // Reads until a line holding `text` has come (that line), the output ends or `seconds` pass.
    std::optional<std::string> WaitForLine(const std::string& text, double seconds) {
        const auto until = Deadline(seconds);
        for (;;) {
            if (auto line = FindLine(text, searched_))
                return line;
            if (!ReadSome(until))
                return FindLine(text, searched_);
        }
    }
    // Reads to the end of the output and waits for the program to end: its exit code, or -1
    // when it did not end within `seconds` (it is killed then) or ended by a signal.
    int Wait(double seconds) {
        const auto until = Deadline(seconds);
        while (ReadSome(until)) {
        }
        int status = 0;
        for (;;) {
            const pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_)
                break;
            if (std::chrono::steady_clock::now() > until) {
                Kill(SIGKILL);
                return -1;
            }
            ::usleep(10000);
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void Kill(int signal) {
        if (pid_ <= 0)
            return;
        ::kill(pid_, signal);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    const std::string& Output() const { return output_; }

private:
    static std::chrono::steady_clock::time_point Deadline(double seconds) {
        return std::chrono::steady_clock::now() + std::chrono::milliseconds(long(seconds * 1000));
    }
    // False once the output has ended or the time is up.
    bool ReadSome(std::chrono::steady_clock::time_point until) {
        while (std::chrono::steady_clock::now() < until) {
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(out_, buffer, sizeof buffer);
            if (n > 0) {
                output_.append(buffer, size_t(n));
                return true;
            }
            if (n == 0 || (errno != EAGAIN && errno != EINTR))
                return false;
        }
        return false;
    }
    std::optional<std::string> FindLine(const std::string& text, size_t& from) {
        const size_t at = output_.find(text, from);
        if (at == std::string::npos)
            return std::nullopt;
        const size_t start = output_.rfind('\n', at);
        const size_t end = output_.find('\n', at);
        if (end == std::string::npos)
            return std::nullopt;
        from = end;
        return output_.substr(start == std::string::npos ? 0 : start + 1,
                              end - (start == std::string::npos ? 0 : start + 1));
    }

    pid_t pid_ = -1;
    int out_ = -1;
    std::string output_;
    size_t searched_ = 0;
};

}  // namespace tests
