#pragma once

#include <sstream>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Debug, Warning, Error, Exception };

// The one process-wide logger: lines go to stderr and, once a file is opened, to that file too.
class Logger {
public:
    template <typename... Args>
    static void Debug(const Args&... args) {
        Write(LogLevel::Debug, Join(args...));
    }
    template <typename... Args>
    static void Warning(const Args&... args) {
        Write(LogLevel::Warning, Join(args...));
    }
    template <typename... Args>
    static void Error(const Args&... args) {
        Write(LogLevel::Error, Join(args...));
    }
    template <typename... Args>
    static void Exception(const Args&... args) {
        Write(LogLevel::Exception, Join(args...));
    }

    static void Write(LogLevel level, std::string_view message);
    // Appends every later line to this file; returns false (and keeps logging to stderr) when it
    // cannot be opened.
    static bool OpenFile(const std::string& path);
    static void CloseFile();
    // Lines below this level are dropped; debug lines are off by default.
    static void SetMinimumLevel(LogLevel level);
    // Tests and tools silence stderr; the file, if any, still receives every line.
    static void SetStderr(bool enabled);
    // Counts of lines written at each level since start, for tests that expect a warning.
    static int Count(LogLevel level);
    static std::string LastMessage();

private:
    template <typename... Args>
    static std::string Join(const Args&... args) {
        std::ostringstream out;
        (out << ... << args);
        return out.str();
    }
};

}  // namespace engine
