/*
 * Answers the game's questions about its surroundings on a desktop: screen and safe area, network,
 * date, opening addresses and quitting. Screen size and quitting are passed to the runtime, while
 * `DeviceOptions` can override the safe area, force offline and name the program that opens
 * addresses. Opening checks the address, spawns that program and leaves a routine to watch it, so
 * the frame loop goes on. The two parsers at the end turn text into pixel rectangles and write
 * their result only on success.
 */
#include "platform/desktop/desktop_device.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <ctime>

#include "engine/core/logger.h"
#include "engine/core/parse_number.h"
#include "engine/core/routine.h"
#include "engine/core/runtime.h"

// The process environment, handed on to the spawned opener; POSIX leaves its declaration to the
// program.
extern char** environ;

namespace platform {
namespace {

using engine::Logger;

// Lowers only `text`, so `prefix` must already be in lower case. The cast matters because tolower
// is undefined for negative char values.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Waits, without blocking the frame loop, for the opener to finish, and reports a failure.
engine::Routine WatchOpener(pid_t pid, std::string opener, std::string url) {
    for (int polls = 0; polls < 240; ++polls) {
        int status = 0;
        // WNOHANG returns 0 while the opener is still running. Getting its pid back also reaps the
        // process, so it does not linger as a zombie.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            // An opener killed by a signal has no exit status and is logged as -1.
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                Logger::Warning("could not open ", url, ": ", opener, " ended with status ",
                                WIFEXITED(status) ? WEXITSTATUS(status) : -1);
            }
            co_return;
        }
        if (done < 0)
            co_return;
        co_await engine::SecondsRealtime(0.25);
    }
}

}  // namespace

DesktopDevice::DesktopDevice(engine::Runtime& runtime, DeviceOptions options)
    : runtime_(runtime), options_(std::move(options)) {}

float DesktopDevice::ScreenWidth() const {
    return runtime_.ScreenSize().x;
}
float DesktopDevice::ScreenHeight() const {
    return runtime_.ScreenSize().y;
}

PixelRect DesktopDevice::SafeArea() const {
    if (options_.safeArea)
        return *options_.safeArea;
    return {0, 0, ScreenWidth(), ScreenHeight()};
}

// Looks for an IPv4 or IPv6 address on an interface that is up, running and not loopback. Nothing
// is sent, so true does not prove that a server answers; a failed query counts as unreachable.
bool DesktopDevice::IsNetworkReachable() const {
    if (options_.offline)
        return false;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool reachable = false;
    for (const ifaddrs* a = list; a && !reachable; a = a->ifa_next) {
        // getifaddrs may list an interface with no address, so the pointer is checked before its
        // family is read.
        if (!a->ifa_addr)
            continue;
        const int family = a->ifa_addr->sa_family;
        const unsigned flags = a->ifa_flags;
        reachable = (family == AF_INET || family == AF_INET6) && (flags & IFF_UP) &&
                    (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return reachable;
}

bool DesktopDevice::IsOpenableUrl(std::string_view url) {
    for (char c : url) {
        // Controls and blanks have no place in an address and could confuse the opener.
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
            return false;
    }
    for (std::string_view scheme : {"http://", "https://", "mailto:"}) {
        if (StartsWithNoCase(url, scheme) && url.size() > scheme.size())
            return true;
    }
    return false;
}

void DesktopDevice::OpenUrl(const std::string& url) {
    if (!IsOpenableUrl(url)) {
        Logger::Warning("not opening \"", url,
                        "\": only http, https and mailto addresses are opened");
        return;
    }
    // The address is one argument of its own: no shell ever sees it.
    std::string opener = options_.urlOpener;
    // argv wants writable strings, hence the copies. An accepted address begins with its scheme,
    // so the opener cannot take it for an option.
    std::string argument = url;
    char* argv[] = {opener.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // Searches PATH for the opener. The error comes back as the return value, not in errno, which
    // is why `rc` goes to strerror.
    const int rc = posix_spawnp(&pid, opener.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Logger::Warning("could not open ", url, ": cannot start ", opener, " (", std::strerror(rc),
                        ")");
        return;
    }
    runtime_.Routines().Start(nullptr, WatchOpener(pid, opener, url));
}

void DesktopDevice::Quit() {
    runtime_.Quit();
}

LocalDate DesktopDevice::Today() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0: 124, 2 and 5 become 2024, 3 and 5.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

bool ParsePixelRect(std::string_view text, PixelRect& rect, std::string& error) {
    float values[4];
    std::string_view rest = text;
    for (int i = 0; i < 4; ++i) {
        const size_t comma = rest.find(',');
        // The first three numbers must be followed by a comma and the fourth must not: "1,2,3"
        // fails at the third, "1,2,3,4,5" at the fourth.
        if ((comma == std::string_view::npos) != (i == 3)) {
            error = "bad rectangle \"" + std::string(text) +
                    "\": expected X,Y,W,H in pixels, such as 0,80,1080,2200";
            return false;
        }
        const std::string_view part = Trim(rest.substr(0, comma));
        // The finite check is needed because a NaN would pass the range tests below, where each
        // comparison with it is false.
        if (!engine::ParseReal(part, values[i]) || !std::isfinite(values[i])) {
            error = "bad rectangle \"" + std::string(text) + "\": \"" + std::string(part) +
                    "\" is not a number";
            return false;
        }
        if (comma != std::string_view::npos)
            rest.remove_prefix(comma + 1);
    }
    if (values[0] < 0 || values[1] < 0 || values[2] <= 0 || values[3] <= 0) {
        error = "bad rectangle \"" + std::string(text) +
                "\": X and Y must not be negative, W and H must be above 0";
        return false;
    }
    rect = {values[0], values[1], values[2], values[3]};
    return true;
}

// Reads rectangles separated by semicolons, all or nothing: one bad entry leaves `rects` as it
// was. Blank text gives an empty list, and a semicolon at the end is accepted, but an empty entry
// before another is an error.
bool ParsePixelRectList(std::string_view text, std::vector<PixelRect>& rects, std::string& error) {
    std::vector<PixelRect> parsed;
    text = Trim(text);
    while (!text.empty()) {
        const size_t semicolon = text.find(';');
        PixelRect rect;
        if (!ParsePixelRect(text.substr(0, semicolon), rect, error))
            return false;
        parsed.push_back(rect);
        if (semicolon == std::string_view::npos)
            break;
        text.remove_prefix(semicolon + 1);
    }
    rects = std::move(parsed);
    return true;
}

}  // namespace platform
