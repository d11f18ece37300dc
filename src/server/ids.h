#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace server {

// `bytes` bytes from the system's random source, as lower-case hex. Ids and tokens are drawn
// from it: a player's token has 256 bits, so it cannot be guessed.
std::string RandomHex(size_t bytes);
std::string NewPlayerId();  // "p_<32 hex>"
std::string NewToken();     // 64 hex
std::string NewTicketId();  // "r_<32 hex>"
std::string NewSeedText();  // 64 hex digits, never all zero (a state xoshiro cannot leave)
// Whether `text` is `prefix` and then `digits` lower-case hex digits.
bool IsId(std::string_view text, std::string_view prefix, size_t digits);

}  // namespace server
