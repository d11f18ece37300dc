/*
 * Reads the command line into Options. ParseOptions walks the arguments once, most options taking
 * the next argument as their value, and stops at the first that does not read; a repeated option
 * overrides the earlier one. After the walk, a thread count or database still unset gets its
 * default from the machine or the environment.
 */
#include "server/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace server {

const char* const kUsage =
    "usage: tiletray-server [--listen 127.0.0.1:8787] [--db sqlite:PATH | --db postgresql://...]\n"
    "                       [--threads N] [--web DIR] [--levels DIR] [--config FILE]\n"
    "                       [--rate-address N] [--rate-player N] [--clock-offset SECONDS]\n"
    "\n"
    "  --listen HOST:PORT  the address to listen on (port 0: any free one); only that one\n"
    "  --db URL            sqlite:PATH (default: tiletray/tiletray-server.db in the user's\n"
    "                      data folder) or postgresql://...\n"
    "  --threads N         worker threads (default: the machine's, at most 8)\n"
    "  --web DIR           also serve the web build's files from DIR\n"
    "  --levels DIR        the level packs runs are checked on (default: the build's)\n"
    "  --config FILE       the game's game.json (default: the build's)\n"
    "  --rate-address N    requests a second per address (0: no limit; default 50)\n"
    "  --rate-player N     runs started or finished a second per player (0: none; default 5)\n"
    "  --clock-offset S    seconds added to the clock, for tests of expiry and weekly boards\n";

// A host in brackets may contain colons: in "[::1]:8787" the bracket closes at index 4, the host
// is "::1" and the port starts at 6. Without brackets the last colon splits. On failure host may
// already be overwritten, while port changes only on success.
bool ParseListen(const std::string& text, std::string& host, unsigned short& port) {
    size_t colon;
    if (!text.empty() && text.front() == '[') {
        const size_t close = text.find(']');
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':')
            return false;
        host = text.substr(1, close - 1);
        colon = close + 1;
    } else {
        colon = text.rfind(':');
        if (colon == std::string::npos || colon == 0)
            return false;
        host = text.substr(0, colon);
    }
    const char* begin = text.data() + colon + 1;
    const char* end = text.data() + text.size();
    unsigned value = 0;
    // from_chars takes no sign or leading space here, and ptr != end refuses trailing text such as
    // "80x". 65536 parses but fails the range test.
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end || begin == end || value > 65535)
        return false;
    port = static_cast<unsigned short>(value);
    return true;
}

std::string DefaultDatabase() {
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    std::string dir;
    if (data && *data)
        dir = data;
    else if (home && *home)
        dir = std::string(home) + "/.local/share";
    if (dir.empty())
        return "sqlite:tiletray-server.db";
    return "sqlite:" + dir + "/tiletray/tiletray-server.db";
}

int DefaultThreads() {
    const unsigned n = std::thread::hardware_concurrency();
    // hardware_concurrency returns 0 when it cannot tell, which becomes 1; 16 becomes 8.
    return int(std::clamp(n == 0 ? 1u : n, 1u, 8u));
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    // The whole text must be a number: "5x" leaves end short of the terminator. strtod also reads
    // "inf" and "nan", which isfinite refuses. out is written even when the result is false.
    const auto number = [&](const std::string& text, double min, double max, double& out) {
        char* end = nullptr;
        out = std::strtod(text.c_str(), &end);
        return !text.empty() && end == text.c_str() + text.size() && std::isfinite(out) &&
               out >= min && out <= max;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Tested before the value check, as it takes none. Parsing goes on, so a bad option after
        // it is still an error.
        if (a == "--help" || a == "-h") {
            o.help = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            error = a.rfind("--", 0) == 0 ? a + " needs a value" : "unknown argument " + a;
            return std::nullopt;
        }
        // Takes the next argument whatever it looks like: "--db --web" stores "--web" as the
        // database.
        const std::string& v = args[++i];
        double n = 0;
        if (a == "--listen") {
            if (!ParseListen(v, o.host, o.port)) {
                error = "--listen takes HOST:PORT, not " + v;
                return std::nullopt;
            }
        } else if (a == "--db") {
            o.db = v;
        } else if (a == "--threads") {
            if (!number(v, 1, 64, n) || n != std::floor(n)) {
                error = "--threads takes 1 to 64";
                return std::nullopt;
            }
            o.threads = int(n);
        } else if (a == "--web") {
            o.web = v;
        } else if (a == "--levels") {
            o.levels = v;
        } else if (a == "--config") {
            o.config = v;
        } else if (a == "--clock-offset") {
            if (!number(v, -1e10, 1e10, n)) {
                error = "--clock-offset takes seconds";
                return std::nullopt;
            }
            // 1.5 gives 1500. The bound of 1e10 seconds is 1e13 milliseconds, well inside int64_t.
            o.clockOffset = int64_t(std::llround(n * 1000));
        } else if (a == "--rate-address" || a == "--rate-player") {
            if (!number(v, 0, 1e9, n)) {
                error = a + " takes requests a second (0: no limit)";
                return std::nullopt;
            }
            // The burst follows the rate but never drops below 1: an address rate of 50 gives 100,
            // while 0.2 gives 0.4, raised to 1.
            if (a == "--rate-address") {
                o.limits.addressRate = n;
                o.limits.addressBurst = std::max(2 * n, 1.0);
            } else {
                o.limits.playerRate = n;
                o.limits.playerBurst = std::max(4 * n, 1.0);
            }
        } else {
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    // 0 can only mean that --threads was not given, since the option refuses values below 1.
    if (o.threads == 0)
        o.threads = DefaultThreads();
    if (o.db.empty())
        o.db = DefaultDatabase();
    return o;
}

}  // namespace server
