/*
 * Opens the file on the first append, not at construction, and holds it until the writer is
 * destroyed.
 */
#include "platform/desktop/ndjson_writer.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include "engine/core/logger.h"

namespace platform {

int64_t UnixMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

NdjsonWriter::~NdjsonWriter() {
    if (file_)
        std::fclose(file_);
}

void NdjsonWriter::Append(const std::string& line) {
    if (!file_ && !failed_) {
        // Append mode keeps lines from earlier runs.
        file_ = std::fopen(path_.c_str(), "a");
        if (!file_) {
            // Never cleared, so later calls don't retry the open.
            failed_ = true;
            engine::Logger::Warning("cannot write events to ", path_, ": ", std::strerror(errno));
        }
    }
    if (!file_)
        return;
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fputc('\n', file_);
    // Lines left in the stdio buffer would be lost in a crash.
    std::fflush(file_);
}

}  // namespace platform
