#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/core/math.h"

namespace engine {

// A 64-bit hash fed word by word, for telling pictures apart: equal inputs give equal values and
// any change gives another value but for a chance of about 2^-64. Floats count by their bits.
class Hasher {
public:
    void U64(uint64_t v) {
        v *= 0xbf58476d1ce4e5b9ULL;
        v ^= v >> 31;
        value_ = (value_ ^ v) * 0x94d049bb133111ebULL;
        value_ ^= value_ >> 29;
    }
    void Float(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        U64(bits);
    }
    // Two floats in one word.
    void Floats(float a, float b) {
        uint32_t x, y;
        std::memcpy(&x, &a, sizeof x);
        std::memcpy(&y, &b, sizeof y);
        U64(uint64_t(x) << 32 | y);
    }
    void Vec(Vec2 v) { Floats(v.x, v.y); }
    void Col(const Color& c) {
        Floats(c.r, c.g);
        Floats(c.b, c.a);
    }
    void Box(const Rect& r) {
        Floats(r.x, r.y);
        Floats(r.width, r.height);
    }
    void Str(std::string_view s) {
        U64(s.size());
        size_t i = 0;
        for (; i + 8 <= s.size(); i += 8) {
            uint64_t word;
            std::memcpy(&word, s.data() + i, 8);
            U64(word);
        }
        uint64_t tail = 0;
        std::memcpy(&tail, s.data() + i, s.size() - i);
        U64(tail);
    }
    uint64_t Value() const { return value_ ^ (value_ >> 32); }

private:
    uint64_t value_ = 0x9e3779b97f4a7c15ULL;
};

}  // namespace engine
