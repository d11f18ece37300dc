/*
 * Splits a command's arguments into option-value pairs and positional words, and keeps the first
 * error found so that the command can report it once. Errors arise both while splitting and later
 * in Number, so a command asks Ok only after its last Number call.
 */
#include <algorithm>
#include <cstdlib>

#include "commands.h"

namespace tools {

Options::Options(const Args& args, const std::vector<std::string>& known) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.size() > 1 && a[0] == '-') {
            if (std::find(known.begin(), known.end(), a) == known.end()) {
                error = "unknown option " + a;
                return;
            }
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return;
            }
            // The next word is taken as the value whatever it looks like, so "--seed -5" works.
            values.push_back({a, args[++i]});
        } else {
            positional.push_back(a);
        }
    }
}

bool Options::Has(const std::string& name) const {
    return std::any_of(values.begin(), values.end(),
                       [&](const auto& v) { return v.first == name; });
}

std::string Options::Text(const std::string& name, const std::string& fallback) const {
    // If an option is repeated, its first value counts.
    for (const auto& v : values) {
        if (v.first == name)
            return v.second;
    }
    return fallback;
}

long long Options::Number(const std::string& name, long long fallback) {
    if (!Has(name))
        return fallback;
    const std::string text = Text(name, "");
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // strtoll stops at the first character it cannot use, so "12x" leaves end on the x. Empty text
    // leaves end on the terminator and needs its own test.
    if (text.empty() || *end != '\0') {
        if (error.empty())
            error = name + " needs a whole number, not \"" + text + "\"";
        return fallback;
    }
    return value;
}

}  // namespace tools
