/*
 * Draws ids, tokens and seeds as hex text, all through RandomHex, and checks whether a text has
 * the form of an id.
 */
#include "server/ids.h"

#include <random>
#include <string_view>

namespace server {

std::string RandomHex(size_t bytes) {
    // std::random_device reads the kernel's random source (getrandom or /dev/urandom) on Linux.
    thread_local std::random_device device;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes * 2);
    uint32_t word = 0;
    for (size_t i = 0; i < bytes; ++i) {
        // One 32-bit draw feeds four bytes, lowest first: 0x12345678 gives "78563412". A count
        // that is no multiple of 4 discards the rest of the last draw.
        if (i % 4 == 0)
            word = device();
        const unsigned byte = (word >> (8 * (i % 4))) & 0xff;
        text += kHex[byte >> 4];
        text += kHex[byte & 0xf];
    }
    return text;
}

std::string NewPlayerId() {
    return "p_" + RandomHex(16);
}

std::string NewToken() {
    return RandomHex(32);
}

std::string NewTicketId() {
    return "r_" + RandomHex(16);
}

std::string NewSeedText() {
    while (true) {
        std::string seed = RandomHex(32);
        if (seed.find_first_not_of('0') != std::string::npos)
            return seed;
    }
}

bool IsId(std::string_view text, std::string_view prefix, size_t digits) {
    // The size test comes first, so the substr in the loop cannot start past the end.
    if (text.size() != prefix.size() + digits || text.substr(0, prefix.size()) != prefix)
        return false;
    for (char c : text.substr(prefix.size())) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

}  // namespace server
