/*
 * Turns script text into a list of checked commands, and maps keys to and from their script names.
 * Each line is trimmed, split into a command word and the rest, and matched against one branch
 * that checks its arguments and fills a ScriptCommand. The first bad line ends parsing with an
 * error that gives its number. One key table serves both directions, which keeps the names that
 * are written and the names that are read the same.
 */
#include "app/script.h"

#include <cmath>
#include <sstream>

#include "engine/core/parse_number.h"

namespace app {
namespace {

using Verb = ScriptCommand::Verb;

struct KeyNameEntry {
    const char* name;
    engine::Key key;
};
// Names match exactly, capitals included. A key added here can be both read and written at once.
constexpr KeyNameEntry kKeys[] = {
    {"Tab", engine::Key::Tab},
    {"Enter", engine::Key::Enter},
    {"Space", engine::Key::Space},
    {"Escape", engine::Key::Escape},
    {"Left", engine::Key::Left},
    {"Right", engine::Key::Right},
    {"Up", engine::Key::Up},
    {"Down", engine::Key::Down},
    {"Backspace", engine::Key::Backspace},
    {"Delete", engine::Key::Delete},
    {"Home", engine::Key::Home},
    {"End", engine::Key::End},
};

// Strips '\r' too, so scripts saved with Windows line ends read the same.
std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    // A string of nothing but blanks has no first character to keep, and substr would throw on
    // npos.
    if (a == std::string::npos)
        return {};
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

std::vector<std::string> Words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// Refuses infinities and NaN as well, since the values go on into frame counts and positions.
bool Number(const std::string& s, double& out) {
    return engine::ParseReal(s, out) && std::isfinite(out);
}

}  // namespace

// Sets `shift` even when the name is unknown, so it must not be null. "Shift+Tab" loses its first
// 6 characters and is looked up as "Tab"; only one prefix is taken off.
std::optional<engine::Key> KeyFromName(const std::string& name, bool* shift) {
    std::string base = name;
    *shift = false;
    if (base.rfind("Shift+", 0) == 0) {
        *shift = true;
        base = base.substr(6);
    }
    for (const KeyNameEntry& k : kKeys) {
        if (base == k.name)
            return k.key;
    }
    return std::nullopt;
}

std::string KeyName(engine::Key key, bool shift) {
    for (const KeyNameEntry& k : kKeys) {
        if (k.key == key)
            return std::string(shift ? "Shift+" : "") + k.name;
    }
    return "?";
}

ParsedScript ParseScript(const std::string& source) {
    ParsedScript out;
    std::istringstream in(source);
    std::string raw;
    // Blank and comment lines are counted too, so a message gives the line number an editor shows.
    for (int lineNo = 1; std::getline(in, raw); ++lineNo) {
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#')
            continue;
        const size_t space = line.find_first_of(" \t");
        const std::string verb = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : Trim(line.substr(space));
        const std::vector<std::string> args = Words(rest);
        // Returns a copy of the result so far, so commands read before the bad line stay in it; a
        // filled `error` is what marks the failure.
        auto fail = [&](const std::string& why) {
            out.error = "line " + std::to_string(lineNo) + ": " + why;
            return out;
        };
        // Needs exactly `count` numbers after the first `first` words and nothing more: "drag Knob
        // 10 20" has 3 arguments, 1 + 2, and passes.
        auto numbers = [&](size_t first, size_t count, double* values) {
            if (args.size() != first + count)
                return false;
            for (size_t i = 0; i < count; ++i) {
                if (!Number(args[first + i], values[i]))
                    return false;
            }
            return true;
        };
        ScriptCommand c;
        c.line = lineNo;
        double v[4] = {};
        if (verb == "seed") {
            c.verb = Verb::Seed;
            if (!numbers(0, 1, v) || v[0] < 0 || v[0] != std::floor(v[0])) {
                return fail("seed needs a whole number");
            }
            c.number = v[0];
        } else if (verb == "scene" || verb == "tap" || verb == "print" || verb == "shot" ||
                   verb == "shot-window") {
            c.verb = verb == "scene"   ? Verb::Scene
                     : verb == "tap"   ? Verb::Tap
                     : verb == "print" ? Verb::Print
                     : verb == "shot"  ? Verb::Shot
                                       : Verb::ShotWindow;
            if (rest.empty())
                return fail(verb + " needs " +
                            (c.verb == Verb::Shot || c.verb == Verb::ShotWindow ? "a file"
                             : verb == "scene"                                  ? "a scene name"
                                               : "an object path"));
            // The whole rest of the line, so names with spaces inside work here, unlike the
            // one-word paths of drag and until.
            c.text = rest;
        } else if (verb == "tap-at") {
            c.verb = Verb::TapAt;
            if (!numbers(0, 2, v))
                return fail("tap-at needs X Y in canvas units");
            c.x = float(v[0]);
            c.y = float(v[1]);
        } else if (verb == "drag") {
            c.verb = Verb::Drag;
            if (args.empty() || !numbers(1, 2, v))
                return fail("drag needs PATH DX DY");
            c.text = args[0];
            c.dx = float(v[0]);
            c.dy = float(v[1]);
        } else if (verb == "drag-at") {
            c.verb = Verb::DragAt;
            if (!numbers(0, 4, v))
                return fail("drag-at needs X Y DX DY in canvas units");
            c.x = float(v[0]);
            c.y = float(v[1]);
            c.dx = float(v[2]);
            c.dy = float(v[3]);
        } else if (verb == "key") {
            c.verb = Verb::Key;
            const std::optional<engine::Key> key =
                args.size() == 1 ? KeyFromName(args[0], &c.shift) : std::nullopt;
            if (!key)
                return fail("unknown key \"" + rest + "\"");
            c.key = *key;
        } else if (verb == "type" || verb == "paste") {
            c.verb = verb == "type" ? Verb::Type : Verb::Paste;
            // Everything after the command and one space, so leading spaces can be typed too.
            std::string whole = raw.substr(raw.find_first_not_of(" \t"));
            if (!whole.empty() && whole.back() == '\r')
                whole.pop_back();
            // Drops the command and exactly one separator: "type" is 4 long, so the text starts at
            // position 5 and any further spaces belong to it.
            c.text = whole.size() > verb.size() + 1 ? whole.substr(verb.size() + 1) : "";
            if (c.text.empty())
                return fail(verb + " needs text");
        } else if (verb == "wait") {
            c.verb = Verb::Wait;
            if (!numbers(0, 1, v) || v[0] < 0)
                return fail("wait needs seconds (0 or more)");
            c.number = v[0];
        } else if (verb == "until") {
            // until SECONDS PATH [TEXT]: the rest after the path is the text, spaces and all.
            c.verb = Verb::Until;
            if (args.size() < 2 || !Number(args[0], v[0]) || v[0] <= 0)
                return fail("until needs SECONDS PATH [TEXT]");
            c.number = v[0];
            c.text = args[1];
            // Searches from the end of the seconds, or a path such as "1" would be found inside
            // "10".
            const size_t at = rest.find(args[1], rest.find(args[0]) + args[0].size());
            c.match = Trim(rest.substr(at + args[1].size()));
        } else if (verb == "quit") {
            c.verb = Verb::Quit;
            if (!args.empty())
                return fail("quit takes nothing after it");
        } else {
            return fail("unknown command \"" + verb + "\"");
        }
        out.commands.push_back(c);
    }
    return out;
}

}  // namespace app
