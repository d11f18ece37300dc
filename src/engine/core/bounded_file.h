#pragma once

#include <cstddef>
#include <string>

namespace engine {

enum class FileProblem { None, Missing, NotRegular, TooLarge, Unreadable };

// The text of a file, or what kept it from being read.
struct FileText {
    std::string path;
    FileProblem problem = FileProblem::None;
    std::string text;
    // What is wrong, without the path; empty when the text was read.
    std::string what;

    bool Ok() const { return problem == FileProblem::None; }
    // "<path>: <what>", for messages.
    std::string Error() const { return path + ": " + what; }
};

// Reads a whole regular file of at most `maxBytes`. A FIFO, a device, a directory or a socket is
// refused without being read and without blocking, and a file larger than the limit, or one
// that grows past it while it is read, is refused after at most maxBytes + 1 bytes.
FileText ReadBoundedFile(const std::string& path, size_t maxBytes);
// The checks of ReadBoundedFile without reading the text: an empty `what` when they pass.
FileText CheckBoundedFile(const std::string& path, size_t maxBytes);
// Reads `fd` to its end but no further than maxBytes + 1 bytes, appending to `out`; false when
// there was more than `maxBytes` or a read failed (`errno` tells which: 0 for too much).
bool ReadAtMost(int fd, size_t maxBytes, std::string& out);
// "16 MiB", "1 KiB" or "100 bytes".
std::string DescribeBytes(size_t bytes);

}  // namespace engine
