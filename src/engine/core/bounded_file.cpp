/*
 * Loads a regular file into memory only when it fits a byte limit, and reports failures in the
 * returned FileText instead of throwing them. Reading and mere checking share Open, which tests
 * the path first; a check ends there and never opens the file. A read then opens it, tests the
 * descriptor again and collects the bytes through ReadAtMost, which enforces the limit by itself.
 */
#include "engine/core/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {
namespace {

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "a special file";
}

void Fail(FileText& file, FileProblem problem, std::string what) {
    file.problem = problem;
    file.what = std::move(what);
    // ReadAtMost may have appended part of the file before it failed, so a failed result never
    // carries partial text.
    file.text.clear();
}

void FailErrno(FileText& file, int error) {
    // ENOTDIR means that a parent in the path is not a directory, so no such file can exist; it
    // counts as missing.
    const bool missing = error == ENOENT || error == ENOTDIR;
    Fail(file, missing ? FileProblem::Missing : FileProblem::Unreadable,
         std::string("cannot read the file: ") + std::strerror(error));
}

// False (with `file` failed) unless `st` is a regular file within the limit.
bool Acceptable(FileText& file, const struct stat& st, size_t maxBytes) {
    if (!S_ISREG(st.st_mode)) {
        Fail(file, FileProblem::NotRegular,
             std::string("not a regular file but ") + KindOf(st.st_mode) + "; it is not read");
        return false;
    }
    if (st.st_size < 0 || uint64_t(st.st_size) > uint64_t(maxBytes)) {
        Fail(file, FileProblem::TooLarge,
             DescribeBytes(size_t(st.st_size)) + ", more than the " + DescribeBytes(maxBytes) +
                 " allowed; it is not read");
        return false;
    }
    return true;
}

FileText Open(const std::string& path, size_t maxBytes, bool read) {
    FileText file;
    file.path = path;
    // Look before opening: opening a FIFO waits for a writer, and a device may act on an open.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        FailErrno(file, errno);
        return file;
    }
    if (!Acceptable(file, st, maxBytes) || !read)
        return file;
    // Non-blocking and checked again once open, in case the name now leads to something else.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        FailErrno(file, errno);
        return file;
    }
    if (::fstat(fd, &st) != 0) {
        FailErrno(file, errno);
    } else if (Acceptable(file, st, maxBytes)) {
        // The size only saves reallocations: the file can still grow while it is read, so
        // ReadAtMost counts for itself.
        file.text.reserve(size_t(st.st_size));
        if (!ReadAtMost(fd, maxBytes, file.text)) {
            // ReadAtMost leaves errno at zero when the limit was passed, and at the read's error
            // otherwise.
            if (errno != 0) {
                FailErrno(file, errno);
            } else {
                Fail(file, FileProblem::TooLarge,
                     "more than the " + DescribeBytes(maxBytes) + " allowed; it is not read");
            }
        }
    }
    ::close(fd);
    return file;
}

}  // namespace

// Appends to `out`, counting only the bytes read here, and leaves `fd` open. On false, `out` may
// hold the chunks read before the failure.
bool ReadAtMost(int fd, size_t maxBytes, std::string& out) {
    char buffer[64 * 1024];
    size_t total = 0;
    for (;;) {
        // One byte past the limit tells a full file from a longer one.
        const size_t left = maxBytes - total;
        // With a limit of 10, the first read asks for 11 bytes. A 10-byte file gives 10, then the
        // next read asks for 1 and gets 0, the end; an 11-byte file brings the total to 11 and
        // fails. Comparing before adding one keeps `left + 1` from overflowing at the largest
        // limit.
        const ssize_t got = ::read(fd, buffer, left < sizeof buffer ? left + 1 : sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            return true;
        total += size_t(got);
        if (total > maxBytes) {
            errno = 0;
            return false;
        }
        out.append(buffer, size_t(got));
    }
}

FileText ReadBoundedFile(const std::string& path, size_t maxBytes) {
    return Open(path, maxBytes, true);
}

FileText CheckBoundedFile(const std::string& path, size_t maxBytes) {
    return Open(path, maxBytes, false);
}

std::string DescribeBytes(size_t bytes) {
    constexpr size_t kKiB = 1024;
    constexpr size_t kMiB = kKiB * kKiB;
    // A unit is used only when it divides exactly, so no size is rounded: 2048 gives "2 KiB", but
    // 1536 gives "1536 bytes".
    if (bytes >= kMiB && bytes % kMiB == 0)
        return std::to_string(bytes / kMiB) + " MiB";
    if (bytes >= kKiB && bytes % kKiB == 0)
        return std::to_string(bytes / kKiB) + " KiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

}  // namespace engine
