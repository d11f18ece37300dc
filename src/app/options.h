#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

// What the command line asks of a run.
struct Options {
    std::string scene = "Scenes/Entry";
    uint64_t seed = 0;
    bool seedGiven = false;
    bool headless = false;
    // Headless runs stop after this many frames.
    int frames = 120;
    std::string dataDir;
    bool help = false;
    // "auto", "accelerated" or "software".
    std::string renderer = "auto";
    std::string scriptFile;
    std::string recordFile;
    // Where each attempt at a level is written as a run of the rules.
    std::string runsDir;
    // Window size in points; 0 x 0 fits the desktop (540 x 960 headless).
    int width = 0;
    int height = 0;
    // A simulated phone: "X,Y,W,H" in pixels, origin bottom-left; checked by start-up.
    std::string safeArea;
    std::vector<std::string> cutouts;
    bool offline = false;
    // "fill", "nofill", "fail-load" or "fail-show".
    std::string ads = "fill";
    // Opens a level at start: "tutorial", "adventure" or "rank" (empty: the scene above).
    std::string mode;
    int level = 0;
    // A level file played in place of the mode's pack (adventure unless a mode is given).
    std::string levelFile;
    // The demo player taps the cards of every game scene.
    bool autoplay = false;
    // The world leaderboard's server, http(s)://HOST[:PORT] (empty: the remote configuration's).
    std::string server;
    // A developer's file of frame times, first-frame time and peak memory (empty: none).
    std::string frameStatsFile;
};

struct ParseResult {
    Options options;
    // Empty when the arguments were understood.
    std::string error;
};

ParseResult ParseOptions(const std::vector<std::string>& args);
// Looks at the --level-file without reading it: empty when there is none or it is a regular file
// a level may be, else a message naming it, so a bad file stops the run before a window opens.
std::string CheckLevelFile(const Options& options);
std::string Usage();
// The per-user data directory: $XDG_DATA_HOME/tiletray, else ~/.local/share/tiletray.
std::string DefaultDataDir();

}  // namespace app
