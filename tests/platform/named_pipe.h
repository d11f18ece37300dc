#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace tests {

// A named pipe whose write end the test holds open, so that a reader that opens it the blocking
// way gets in at once. The write end closes when the pipe goes, or after `grace` at the latest,
// so that a reader stuck reading it sees the end of the file: a test of a reader that does block
// fails instead of hanging.
class NamedPipe {
public:
    explicit NamedPipe(const std::string& path,
                       std::chrono::milliseconds grace = std::chrono::seconds(3)) {
        if (::mkfifo(path.c_str(), 0600) == 0)
            fd_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        closer_ = std::thread([this, grace] {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait_for(lock, grace, [this] { return done_; });
            if (fd_ >= 0)
                ::close(fd_);
            fd_ = -1;
        });
    }
    ~NamedPipe() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        closer_.join();
    }
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;

    // False when the pipe could not be made or opened.
    bool Ready() {
        std::lock_guard<std::mutex> lock(mutex_);
        return fd_ >= 0;
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    int fd_ = -1;
    std::thread closer_;
};

}  // namespace tests
