/*
 * Lists, changes and erases the stored preferences from the command line. Listing reads the
 * entries and prints them as JSON. Setting and resetting share Store, which first makes sure the
 * file can be read and opened, then runs the write it was handed. A value is parsed before Store
 * is called, so a malformed one leaves the store alone. The results are exit codes: 0 for done, 1
 * for trouble with the store, 2 for bad arguments.
 */
#include "app/prefs_command.h"

#include <charconv>
#include <cstdlib>
#include <functional>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "common/world_leaderboard.h"
#include "platform/desktop/sqlite_preferences.h"

namespace app {
namespace {

std::string Quoted(const std::string& bytes) {
    std::string out = "\"";
    for (char ch : bytes) {
        // Where char is signed, byte C3 would be negative and widen to ffffffc3 in the escape; the
        // cast keeps it at c3.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c >= 0x20 && c < 0x7f) {
            out += char(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
            out += escaped;
        }
    }
    return out + "\"";
}

std::string Number(double value) {
    // JSON has no infinities or NaN; name them instead.
    if (std::isnan(value))
        return "\"NaN\"";
    if (std::isinf(value))
        return value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    char text[32];
    // Nine significant digits are enough to tell any two floats apart, so the printed number leads
    // back to the stored one: 0.1 as a float prints as 0.100000001.
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// Gives the type and the value together, to go right after "type": in the object that
// RunPrefsCommand opens and closes.
std::string Value(const platform::Preferences::Entry& e) {
    switch (e.type) {
        case platform::Preferences::Type::Int:
            return "\"int\", \"value\": " + std::to_string(e.intValue);
        case platform::Preferences::Type::Float:
            return "\"float\", \"value\": " + Number(e.floatValue);
        case platform::Preferences::Type::String:
            break;
    }
    return "\"string\", \"value\": " + Quoted(e.stringValue);
}

}  // namespace

int RunPrefsCommand(const std::string& dataDir, std::ostream& out, std::ostream& err) {
    const std::filesystem::path path =
        std::filesystem::path(dataDir) / platform::SqlitePreferences::kFileName;
    std::error_code ec;
    // No file yet means no preferences, which is an empty list and not an error.
    if (!std::filesystem::exists(path, ec)) {
        out << "[]\n";
        return 0;
    }
    std::vector<platform::Preferences::Entry> entries;
    std::string error;
    if (!platform::SqlitePreferences::ReadEntries(dataDir, entries, error)) {
        err << "tiletray prefs: " << error << "\n";
        return 1;
    }
    if (entries.empty()) {
        out << "[]\n";
        return 0;
    }
    out << "[\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        // The leaderboard's token is a secret: support sees that there is one, not what it is.
        if (entries[i].key == game::WorldLeaderboard::tokenKey && !entries[i].stringValue.empty())
            entries[i].stringValue = "(secret)";
        out << "  {\"key\": " << Quoted(entries[i].key) << ", \"type\": " << Value(entries[i])
            << "}" << (i + 1 < entries.size() ? ",\n" : "\n");
    }
    out << "]\n";
    return 0;
}

namespace {

// Two digits make one byte: "48690a" gives H, i and a newline. An odd number of digits fails, and
// an empty text gives an empty value.
bool ParseHex(const std::string& text, std::string& bytes) {
    if (text.size() % 2 != 0)
        return false;
    bytes.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        unsigned value = 0;
        const auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
        // from_chars is content with a single digit, as in "4g"; comparing ptr with the end of the
        // pair catches that.
        if (ec != std::errc() || ptr != text.data() + i + 2)
            return false;
        bytes.push_back(char(value));
    }
    return true;
}

// Writes through the store only when it opened the player's file: a store that had to set the
// file aside or runs in memory would report success for a value that is not kept.
int Store(const std::string& dataDir, std::ostream& err,
          const std::function<void(platform::Preferences&)>& write,
          const std::string& command = "tiletray prefs set") {
    // A damaged file stays where it is for the player to recover; opening it to write would set
    // it aside.
    std::error_code ec;
    if (std::filesystem::exists(
            std::filesystem::path(dataDir) / platform::SqlitePreferences::kFileName, ec)) {
        std::vector<platform::Preferences::Entry> entries;
        std::string error;
        if (!platform::SqlitePreferences::ReadEntries(dataDir, entries, error)) {
            err << command << ": " << error << "\n";
            return 1;
        }
    }
    platform::SqlitePreferences store(dataDir);
    const platform::StoreStatus status = store.Status();
    if (status.start != platform::StoreStart::Opened) {
        err << command << ": the store " << status.file << " cannot be written";
        if (!status.reason.empty())
            err << " (" << status.reason << ")";
        if (!status.aside.empty())
            err << "; the old file was set aside as " << status.aside;
        err << "\n";
        return 1;
    }
    // Reached only with the player's own file open, so write runs once or not at all.
    write(store);
    return 0;
}

}  // namespace

int RunResetCommand(const std::string& dataDir, std::ostream& out, std::ostream& err) {
    std::error_code ec;
    // Without this check Store would go on to open a store in a directory that had none, only to
    // empty it.
    if (!std::filesystem::exists(
            std::filesystem::path(dataDir) / platform::SqlitePreferences::kFileName, ec)) {
        out << "Nothing to reset: no saved progress in " << dataDir << "\n";
        return 0;
    }
    const int code = Store(
        dataDir, err,
        [](platform::Preferences& p) {
            platform::WriteGroup group(p);
            p.RemoveAll();
        },
        "tiletray reset");
    if (code == 0)
        out << "Progress reset: the next start is a first start (" << dataDir << ")\n";
    return code;
}

int RunPrefsSet(const std::string& dataDir, const std::string& key, const std::string& type,
                const std::string& value, std::ostream& err) {
    if (key.empty()) {
        err << "tiletray prefs set: the key is empty\n";
        return 2;
    }
    const char* end = value.data() + value.size();
    if (type == "int") {
        int number = 0;
        // A number too large for an int is reported through ec, so 3000000000 is refused and not
        // cut down to fit.
        const auto [ptr, ec] = std::from_chars(value.data(), end, number);
        if (ec != std::errc() || ptr != end) {
            err << "tiletray prefs set: not an int: \"" << value << "\"\n";
            return 2;
        }
        return Store(dataDir, err, [&](platform::Preferences& p) { p.SetInt(key, number); });
    } else if (type == "float") {
        char* stop = nullptr;
        const float number = std::strtof(value.c_str(), &stop);
        // strtof marks where it stopped, and only a stop at the very end means that the whole text
        // was a number. Empty text would pass that test, so it is refused separately.
        if (value.empty() || stop != value.c_str() + value.size()) {
            err << "tiletray prefs set: not a float: \"" << value << "\"\n";
            return 2;
        }
        return Store(dataDir, err, [&](platform::Preferences& p) { p.SetFloat(key, number); });
    } else if (type == "string") {
        return Store(dataDir, err, [&](platform::Preferences& p) { p.SetString(key, value); });
    } else if (type == "hex") {
        std::string bytes;
        if (!ParseHex(value, bytes)) {
            err << "tiletray prefs set: not hex digits: \"" << value << "\"\n";
            return 2;
        }
        // Hex lets a string hold bytes that a command-line argument cannot carry, such as 00. It
        // is stored as a string, and a listing shows it as one.
        return Store(dataDir, err, [&](platform::Preferences& p) { p.SetString(key, bytes); });
    } else {
        err << "tiletray prefs set: unknown type \"" << type << "\" (int, float, string or hex)\n";
        return 2;
    }
    return 0;
}

}  // namespace app
