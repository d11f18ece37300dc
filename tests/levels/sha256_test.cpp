/*
 * Checks the SHA-256 code against fixed digests, then checks that feeding a message in pieces
 * through Add and Finish agrees with the one-call Hex.
 */
#include "levels/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace levels {
namespace {

// Lengths sit around the 64-byte block: 55 bytes plus the marker byte and the 8-byte length fill
// one block exactly, while 56 bytes no longer fit.
TEST(Sha256Test, KnownDigests) {
    const struct {
        std::string text;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // Padding that spills into a second block, and a message of exactly one block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(55, 'b'), "eb2c86e932179f4ba13fe8715a26124b77d6bad290b9b4c1cc140cf633300c19"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Sha256::Hex(c.text), c.digest) << c.text.size() << " bytes";
}

TEST(Sha256Test, PiecesGiveTheDigestOfTheWhole) {
    const std::string text(200, 'x');
    // The cuts fall just before, on and after a block boundary; 0 makes the first piece empty, and
    // 199 leaves one byte for the second.
    for (size_t cut : {size_t(0), size_t(1), size_t(63), size_t(64), size_t(65), size_t(199)}) {
        Sha256 sha;
        sha.Add(std::string_view(text).substr(0, cut));
        sha.Add(std::string_view(text).substr(cut));
        EXPECT_EQ(Sha256::ToHex(sha.Finish()), Sha256::Hex(text)) << cut;
    }
}

}  // namespace
}  // namespace levels
