/*
 * Parses the text file of a measured run, one "KEY values" line at a time, into RunStats, and
 * condenses lists of numbers into a median or a quantile. Parsing stops at the first line it
 * cannot read, and the error then gives path, line number and text.
 */
#include "stats.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace bench {

// On a bad line, stats keeps what was parsed up to there, so use it only after true.
bool ReadStats(const std::string& path, RunStats* stats, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    *stats = {};
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::istringstream words(line);
        std::string key;
        words >> key;
        bool ok = true;
        if (key == "renderer") {
            ok = bool(words >> stats->renderer);
        } else if (key == "first_frame_ns") {
            ok = bool(words >> stats->firstFrameNs);
        } else if (key == "frame") {
            RunStats::Frame f;
            int presented = 0;
            ok = bool(words >> f.workMs >> presented);
            f.presented = presented != 0;
            stats->frames.push_back(f);
        } else if (key == "scene") {
            RunStats::Scene s;
            // The name is the rest of the line and may hold spaces: "scene 120 Big table" gives
            // frame 120 and "Big table".
            ok = bool(words >> s.frame) && bool(std::getline(words >> std::ws, s.name));
            stats->scenes.push_back(s);
        } else if (key == "peak_rss_kb") {
            ok = bool(words >> stats->peakRssKb);
        } else if (key == "redraw" || key == "blit" || key == "present" || key == "present_part") {
            double ms = 0;
            ok = bool(words >> ms);
            (key == "redraw"    ? stats->redrawMs
             : key == "blit"    ? stats->blitMs
             : key == "present" ? stats->presentMs
                                : stats->presentPartMs)
                .push_back(ms);
        } else {
            // A blank line ends here too, since its key stays empty.
            ok = false;
        }
        if (!ok) {
            *error = path + ":" + std::to_string(number) + ": cannot read \"" + line + "\"";
            return false;
        }
    }
    return true;
}

// Takes a copy, so sorting leaves the caller's order alone.
double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // An even count averages the middle two: 1, 2, 4, 10 gives 3.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Quantile(std::vector<double> values, double q) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Nearest rank, without interpolation: 10 values and q 0.75 give ceil(7.5) = 8, so index 7.
    // The bounds below keep q 0 on the first value.
    const size_t rank = size_t(std::ceil(q * double(values.size())));
    return values[std::min(values.size() - 1, rank > 0 ? rank - 1 : 0)];
}

}  // namespace bench
