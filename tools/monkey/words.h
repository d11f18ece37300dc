#pragma once

#include <cstdio>
#include <string>

namespace tools {

// The monkey's names of the three modes, indexed by GameMode.
inline const char* const kModeNames[3] = {"tutorial", "adventure", "ranked"};

inline std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
}

}  // namespace tools
