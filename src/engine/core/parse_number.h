#pragma once

#include <string_view>

namespace engine {

// The whole text as a decimal number, read as std::from_chars reads it: no blanks, no '+', no
// hexadecimal, nothing left over, and false when it is out of range.
bool ParseReal(std::string_view text, double& out);
bool ParseReal(std::string_view text, float& out);

// The same reading done with strtod and strtof, for a standard library without a floating-point
// from_chars (the WebAssembly compiler's); ParseReal uses it there.
bool ParseRealByStrtod(std::string_view text, double& out);
bool ParseRealByStrtod(std::string_view text, float& out);

}  // namespace engine
