/*
 * Turns the command line into an Options record by means of one table of rules. A rule holds an
 * option's name, its value's name, its help text and a function that stores the value and tells
 * whether it is acceptable. ParseOptions looks arguments up in the table and Usage prints it, so
 * an option added there is parsed and documented at once. Parsing stops at the first problem and
 * leaves a message in the result's error.
 */
#include "app/options.h"

#include <charconv>
#include <cstdlib>
#include <functional>

#include "engine/core/bounded_file.h"
#include "levels/level_asset.h"

namespace app {
namespace {

struct OptionRule {
    const char* name;
    const char* valueName;  // nullptr for a flag
    const char* help;
    // Gets an empty string for a flag. Many rules store the value before judging it, so the
    // options of a failed parse must not be used.
    std::function<bool(Options&, const std::string&)> apply;
};

// Succeeds only if the whole text is one number that fits T: "12" passes, while "", "12x", " 12"
// and "+12" fail, because from_chars skips no spaces, takes no plus sign and stops at the x.
template <typename T>
bool ParseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

const std::vector<OptionRule>& Rules() {
    // Built on the first call and kept for the whole run, so the pointer ParseOptions takes into
    // it stays valid.
    static const std::vector<OptionRule> rules = {
        {"--scene", "NAME", "start in this scene",
         [](Options& o, const std::string& v) {
             o.scene = v;
             return !v.empty();
         }},
        {"--seed", "N", "seed the random source, so a run repeats",
         [](Options& o, const std::string& v) {
             // Tells --seed 0 apart from no seed at all; without it main would draw a random seed
             // in both cases.
             o.seedGiven = true;
             return ParseNumber(v, o.seed);
         }},
        {"--headless", nullptr, "run without a window",
         [](Options& o, const std::string&) {
             o.headless = true;
             return true;
         }},
        {"--frames", "N", "with --headless: stop after N frames (default 120)",
         [](Options& o, const std::string& v) { return ParseNumber(v, o.frames) && o.frames > 0; }},
        {"--data-dir", "DIR", "keep preferences, logs and events in DIR",
         [](Options& o, const std::string& v) {
             o.dataDir = v;
             return !v.empty();
         }},
        {"--renderer", "MODE", "auto, accelerated or software (auto avoids CPU-only GL)",
         [](Options& o, const std::string& v) {
             o.renderer = v;
             return v == "auto" || v == "accelerated" || v == "software";
         }},
        {"--script", "FILE", "play the commands in FILE (see README), then carry on or quit",
         [](Options& o, const std::string& v) {
             o.scriptFile = v;
             return !v.empty();
         }},
        {"--record", "FILE",
         "write what the player does as a script that --script replays, and each attempt at a "
         "level as moves in FILE.runs",
         [](Options& o, const std::string& v) {
             o.recordFile = v;
             return !v.empty();
         }},
        {"--runs", "DIR",
         "write each attempt at a level to DIR as moves that tiletray-levels replay plays; with "
         "--record, FILE.runs unless given",
         [](Options& o, const std::string& v) {
             o.runsDir = v;
             return !v.empty();
         }},
        {"--size", "WxH", "window size in points (headless default 540x960)",
         [](Options& o, const std::string& v) {
             // "800x600" splits at the first x into 800 and 600; "800x600x2" leaves "600x2" for
             // the height, which ParseNumber refuses. Each side must lie between 16 and 16384.
             const size_t x = v.find('x');
             if (x == std::string::npos)
                 return false;
             return ParseNumber(v.substr(0, x), o.width) &&
                    ParseNumber(v.substr(x + 1), o.height) && o.width >= 16 && o.height >= 16 &&
                    o.width <= 16384 && o.height <= 16384;
         }},
        {"--safe-area", "X,Y,W,H", "simulate a phone's safe area, in pixels from the bottom-left",
         [](Options& o, const std::string& v) {
             // Only an empty value is refused here; the four numbers are parsed by
             // PlatformSettings in main.
             o.safeArea = v;
             return !v.empty();
         }},
        {"--cutout", "X,Y,W,H", "simulate a camera cut-out (repeatable)",
         [](Options& o, const std::string& v) {
             // Repeated cut-outs add up, while for the other options that take a value the last
             // one given stands.
             o.cutouts.push_back(v);
             return !v.empty();
         }},
        {"--offline", nullptr, "behave as if the network were unreachable",
         [](Options& o, const std::string&) {
             o.offline = true;
             return true;
         }},
        {"--ads", "MODE", "the local ad network: fill, nofill, fail-load or fail-show",
         [](Options& o, const std::string& v) {
             o.ads = v;
             return v == "fill" || v == "nofill" || v == "fail-load" || v == "fail-show";
         }},
        {"--mode", "MODE", "open a level of tutorial, adventure or rank",
         [](Options& o, const std::string& v) {
             o.mode = v;
             return v == "tutorial" || v == "adventure" || v == "rank";
         }},
        {"--level", "N", "with --mode: the level number, from 0",
         [](Options& o, const std::string& v) { return ParseNumber(v, o.level) && o.level >= 0; }},
        {"--level-file", "FILE", "play this level file",
         [](Options& o, const std::string& v) {
             o.levelFile = v;
             return !v.empty();
         }},
        {"--autoplay", nullptr, "let the demo player play every level it is given",
         [](Options& o, const std::string&) {
             o.autoplay = true;
             return true;
         }},
        {"--server", "URL",
         "the world leaderboard's server, e.g. http://127.0.0.1:8787 (default: the remote "
         "configuration's leaderboardServer, else none)",
         [](Options& o, const std::string& v) {
             o.server = v;
             // Searching backwards from position 0 can match only at the very start, so this is a
             // test for the prefix. Nothing after the scheme is checked.
             return v.rfind("http://", 0) == 0 || v.rfind("https://", 0) == 0;
         }},
        {"--frame-stats", "FILE", "for benchmarks: write frame times and peak memory to FILE",
         [](Options& o, const std::string& v) {
             o.frameStatsFile = v;
             return !v.empty();
         }},
        {"--help", nullptr, "show this help",
         [](Options& o, const std::string&) {
             o.help = true;
             return true;
         }},
    };
    return rules;
}

}  // namespace

ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult result;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool hasInlineValue = false;
        // "--size=800x600" becomes the name "--size" and the value "800x600". Only the first =
        // splits, so a value may contain more of them. An argument that does not start with two
        // dashes is not split and ends as an unknown option.
        if (const size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasInlineValue = true;
        }
        const OptionRule* rule = nullptr;
        for (const OptionRule& s : Rules()) {
            if (arg == s.name)
                rule = &s;
        }
        if (!rule) {
            result.error = "unknown option: " + args[i];
            return result;
        }
        if (rule->valueName && !hasInlineValue) {
            if (i + 1 >= args.size()) {
                result.error = std::string(rule->name) + " needs a value (" + rule->valueName + ")";
                return result;
            }
            // The next argument is the value whatever it looks like, even if it starts with
            // dashes; advancing i keeps the loop from reading it again as an option.
            value = args[++i];
        } else if (!rule->valueName && hasInlineValue) {
            result.error = std::string(rule->name) + " takes no value";
            return result;
        }
        if (!rule->apply(result.options, value)) {
            result.error = "bad value for " + std::string(rule->name) + ": " + value;
            return result;
        }
    }
    return result;
}

std::string CheckLevelFile(const Options& options) {
    if (options.levelFile.empty())
        return {};
    const engine::FileText file =
        engine::CheckBoundedFile(options.levelFile, game::kMaxLevelFileBytes);
    return file.Ok() ? std::string() : "--level-file " + file.Error();
}

std::string Usage() {
    std::string text =
        "usage: tiletray [OPTIONS]\n"
        "       tiletray prefs [--data-dir DIR]   print every stored preference as JSON\n"
        "       tiletray prefs set KEY TYPE VALUE [--data-dir DIR]   store one (int, float,\n"
        "                                         string or hex)\n"
        "       tiletray reset [--data-dir DIR]   erase all saved progress: a fresh start\n\n"
        "options:\n";
    for (const OptionRule& s : Rules()) {
        std::string left = std::string("  ") + s.name;
        if (s.valueName)
            left += std::string(" ") + s.valueName;
        // Pads the left column to 24 characters so the help texts line up: "  --seed N" has 10 and
        // gets 14 spaces. A longer one would be kept whole and push its help to the right.
        if (left.size() < 24)
            left.resize(24, ' ');
        text += left + " " + s.help + "\n";
    }
    return text;
}

// A variable that is set but empty counts as unset. With neither variable usable, the result is
// relative, so the data lands in the directory the program was started from.
std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return std::string(xdg) + "/tiletray";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::string(home) + "/.local/share/tiletray";
    }
    return ".tiletray";
}

}  // namespace app
