/*
 * Keeps one process-wide log state and sends each accepted line to stderr, to an open file, or to
 * both. Write does the work in a fixed order: take the lock, filter by level, count, remember the
 * text, then print. Count and LastMessage take the same lock to read what Write stored.
 */
#include "engine/core/logger.h"

#include <array>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace engine {
namespace {

struct LogState {
    std::FILE* file = nullptr;
    LogLevel minimum = LogLevel::Warning;
    bool toStderr = true;
    // Indexed by the numeric value of LogLevel, so the size must match the number of levels.
    std::array<int, 4> counts{};
    std::string last;
    std::mutex writing;
};

LogState& State() {
    // Built on first use, so code that logs during static initialisation finds it ready.
    static LogState state;
    return state;
}

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
        case LogLevel::Exception:
            return "exception";
    }
    return "?";
}

}  // namespace

void Logger::Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    // A helper thread may write while the main thread does (the store opening at start).
    const std::lock_guard<std::mutex> lock(s.writing);
    // A dropped line is neither counted nor remembered by LastMessage.
    if (level < s.minimum)
        return;
    s.counts[static_cast<size_t>(level)]++;
    s.last.assign(message);
    if (s.toStderr) {
        // The view need not end in a zero byte, so its length is passed along.
        std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), int(message.size()), message.data());
    }
    if (s.file) {
        char stamp[32];
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
        std::fprintf(s.file, "%s [%s] %.*s\n", stamp, LevelName(level), int(message.size()),
                     message.data());
        // Flushed line by line, so that a crash does not lose what is still in the buffer.
        std::fflush(s.file);
    }
}

bool Logger::OpenFile(const std::string& path) {
    // The old file is closed first, so a failed open leaves no file at all.
    CloseFile();
    State().file = std::fopen(path.c_str(), "a");
    return State().file != nullptr;
}

void Logger::CloseFile() {
    if (State().file)
        std::fclose(State().file);
    State().file = nullptr;
}

void Logger::SetMinimumLevel(LogLevel level) {
    State().minimum = level;
}
void Logger::SetStderr(bool enabled) {
    State().toStderr = enabled;
}
int Logger::Count(LogLevel level) {
    const std::lock_guard<std::mutex> lock(State().writing);
    return State().counts[static_cast<size_t>(level)];
}
std::string Logger::LastMessage() {
    const std::lock_guard<std::mutex> lock(State().writing);
    return State().last;
}

}  // namespace engine
