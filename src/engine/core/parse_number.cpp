#include "engine/core/parse_number.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace engine {
namespace {

// What strtod takes and from_chars does not: leading blanks, a plus sign, a hexadecimal number.
bool FromCharsWouldRefuse(std::string_view text) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())) ||
        text.front() == '+')
        return true;
    const std::string_view digits = text.front() == '-' ? text.substr(1) : text;
    return digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
}

template <typename T, typename Read>
bool ByStrtod(std::string_view text, T& out, Read read) {
    if (FromCharsWouldRefuse(text))
        return false;
    // strtod needs the end of the text marked.
    const std::string copy(text);
    char* stop = nullptr;
    errno = 0;
    const T value = read(copy.c_str(), &stop);
    if (stop != copy.c_str() + copy.size())
        return false;
    // strtod says out of range for a number it can hold only with less precision too; from_chars
    // takes that one and refuses only what becomes infinite or zero.
    if (errno == ERANGE && (std::isinf(value) || value == 0))
        return false;
    out = value;
    return true;
}

template <typename T>
bool ByFromChars(std::string_view text, T& out) {
#if defined(__cpp_lib_to_chars)
    const char* end = text.data() + text.size();
    T value{};
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end)
        return false;
    out = value;
    return true;
#else
    return ParseRealByStrtod(text, out);
#endif
}

}  // namespace

bool ParseRealByStrtod(std::string_view text, double& out) {
    return ByStrtod(text, out, [](const char* s, char** stop) { return std::strtod(s, stop); });
}

bool ParseRealByStrtod(std::string_view text, float& out) {
    return ByStrtod(text, out, [](const char* s, char** stop) { return std::strtof(s, stop); });
}

bool ParseReal(std::string_view text, double& out) {
    return ByFromChars(text, out);
}

bool ParseReal(std::string_view text, float& out) {
    return ByFromChars(text, out);
}

}  // namespace engine
