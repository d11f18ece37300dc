#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace levels {

// SHA-256, for the fingerprint of a level file that the game and the leaderboard server compare,
// and for what a server keeps of a secret. Here so that the browser build, which has no crypto
// library, computes the same digest.
class Sha256 {
public:
    Sha256();
    void Add(std::string_view bytes);
    std::array<uint8_t, 32> Finish();

    static std::array<uint8_t, 32> Of(std::string_view bytes);
    // 64 lower-case hex digits.
    static std::string Hex(std::string_view bytes);
    static std::string ToHex(const std::array<uint8_t, 32>& digest);

private:
    void Block(const uint8_t* block);

    std::array<uint32_t, 8> h_;
    std::array<uint8_t, 64> buffer_{};
    size_t buffered_ = 0;
    uint64_t length_ = 0;
};

}  // namespace levels
