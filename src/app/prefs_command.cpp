#include "app/prefs_command.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/desktop/sqlite_preferences.h"

namespace app {
namespace {

std::string Quoted(const std::string& bytes) {
    std::string out = "\"";
    for (char ch : bytes) {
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
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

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
        out << "  {\"key\": " << Quoted(entries[i].key) << ", \"type\": " << Value(entries[i])
            << "}" << (i + 1 < entries.size() ? ",\n" : "\n");
    }
    out << "]\n";
    return 0;
}

}  // namespace app
