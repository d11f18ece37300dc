#pragma once

#include <string>
#include <string_view>

namespace engine::utf8 {

inline bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Number of code points.
inline size_t Count(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        n += IsContinuation(c) ? 0 : 1;
    return n;
}

// Byte offset of the code point boundary before / after `at`.
inline size_t Prev(std::string_view s, size_t at) {
    if (at == 0)
        return 0;
    size_t i = at - 1;
    while (i > 0 && IsContinuation((unsigned char)s[i]))
        --i;
    return i;
}
inline size_t Next(std::string_view s, size_t at) {
    if (at >= s.size())
        return s.size();
    size_t i = at + 1;
    while (i < s.size() && IsContinuation((unsigned char)s[i]))
        ++i;
    return i;
}

// The longest prefix holding at most `limit` code points.
inline std::string_view Prefix(std::string_view s, size_t limit) {
    size_t i = 0, n = 0;
    while (i < s.size() && n < limit) {
        i = Next(s, i);
        ++n;
    }
    return s.substr(0, i);
}

// Drops control characters (newlines, tabs) that a one-line field cannot hold.
inline std::string SingleLine(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        const unsigned char u = (unsigned char)c;
        if (u < 0x20 || u == 0x7f)
            continue;
        out.push_back(c);
    }
    return out;
}

}  // namespace engine::utf8
