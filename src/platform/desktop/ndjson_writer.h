#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace platform {

// Milliseconds since the Unix epoch, from the system clock.
int64_t UnixMillis();

// Appends lines to a file, each flushed as it is written. A file that cannot be opened is warned
// about once, naming it, and the lines are dropped.
class NdjsonWriter {
public:
    explicit NdjsonWriter(std::string path) : path_(std::move(path)) {}
    ~NdjsonWriter();
    NdjsonWriter(const NdjsonWriter&) = delete;
    NdjsonWriter& operator=(const NdjsonWriter&) = delete;

    // Writes `line` and a newline.
    void Append(const std::string& line);
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};

}  // namespace platform
