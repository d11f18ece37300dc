#pragma once

#include <string>
#include <vector>

namespace bench {

// What a measured program wrote to its stats file (the game's --frame-stats, the floor's --stats).
struct RunStats {
    struct Frame {
        double workMs = 0;
        bool presented = false;
    };
    struct Scene {
        size_t frame = 0;
        std::string name;
    };
    std::string renderer;
    long long firstFrameNs = 0;
    std::vector<Frame> frames;
    std::vector<Scene> scenes;
    long peakRssKb = 0;
    // The floor's timed full redraws and full-window blits, and its presents alone: of the whole
    // window, and of one tile's area.
    std::vector<double> redrawMs;
    std::vector<double> blitMs;
    std::vector<double> presentMs;
    std::vector<double> presentPartMs;
};

// False with a message when the file cannot be read or holds a line it does not know.
bool ReadStats(const std::string& path, RunStats* stats, std::string* error);

// The median, and the value at or above which the top (1 - q) of the values lie (nearest rank);
// 0 for no values.
double Median(std::vector<double> values);
double Quantile(std::vector<double> values, double q);

}  // namespace bench
