/*
 * Wraps a backend to time each frame: PumpEvents stamps the start, Present stamps the end and
 * keeps the frame in memory. During the run only the renderer's name and the first picture's time
 * are written; the destructor adds the scenes, the frames and the peak memory, then closes the
 * file.
 */
#include "app/frame_stats.h"

#include <sys/resource.h>

#include <ctime>

#include "engine/core/runtime.h"

namespace app {

int64_t MonotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

FrameStats::FrameStats(engine::Backend& inner, std::function<long()> presented, std::string path)
    : inner_(inner), presented_(std::move(presented)), file_(std::fopen(path.c_str(), "w")) {
    frames_.reserve(1 << 14);
}

FrameStats::~FrameStats() {
    if (!file_)
        return;
    for (const SceneChange& s : scenes_)
        std::fprintf(file_, "scene %zu %s\n", s.frame, s.name.c_str());
    for (const Frame& f : frames_)
        std::fprintf(file_, "frame %.3f %d\n", double(f.workMs), f.presented ? 1 : 0);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::fprintf(file_, "peak_rss_kb %ld\n", usage.ru_maxrss);
    std::fclose(file_);
}

bool FrameStats::PumpEvents(engine::Runtime& runtime) {
    startNs_ = MonotonicNs();
    started_ = true;
    return inner_.PumpEvents(runtime);
}

void FrameStats::Present(engine::Runtime& runtime) {
    // A frame presented without input read first (the one before the loop) starts here.
    const int64_t start = started_ ? startNs_ : MonotonicNs();
    started_ = false;
    // Present returns nothing, so comparing the count before and after it tells whether this frame
    // reached the screen.
    const long before = presented_();
    inner_.Present(runtime);
    const int64_t end = MonotonicNs();
    const bool shown = presented_() > before;
    if (shown && !firstWritten_ && file_) {
        firstWritten_ = true;
        std::fprintf(file_, "renderer %s\nfirst_frame_ns %lld\n", renderer_.c_str(),
                     static_cast<long long>(end));
        std::fflush(file_);
    }
    const std::string& scene = runtime.CurrentSceneName();
    // A scene is noted when its name changes, with the index its first frame gets in frames_, so
    // scene lines can be matched to frame lines.
    if (scenes_.empty() || scenes_.back().name != scene)
        scenes_.push_back({frames_.size(), scene});
    frames_.push_back({float(double(end - start) / 1e6), shown});
}

}  // namespace app
