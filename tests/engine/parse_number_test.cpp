/*
 * Compares two ways of reading a real number from text, std::from_chars as the reference and
 * ParseRealByStrtod. Both go through helpers that return the same Reading, so acceptance and value
 * can be compared for each text, as double and as float. A second test checks that a refused text
 * leaves the caller's variable as it was.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>

#include "engine/core/parse_number.h"

namespace engine {
namespace {

template <typename T>
struct Reading {
    bool ok = false;
    T value{};
};

template <typename T>
Reading<T> ByFromChars(const std::string& text) {
    Reading<T> r;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, r.value);
    // A reading counts only when it used up the whole text, so "12abc" is refused although its
    // first two characters are a number.
    r.ok = ec == std::errc() && ptr == end;
    return r;
}

template <typename T>
Reading<T> ByStrtod(const std::string& text) {
    Reading<T> r;
    r.ok = ParseRealByStrtod(text, r.value);
    return r;
}

// NaN never equals itself, so two NaNs are matched explicitly. The sign bit tells 0 from -0, which
// == does not.
template <typename T>
bool Same(T a, T b) {
    return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

// The reading without from_chars (the one the WebAssembly build uses) takes and refuses exactly
// what from_chars does, and gives the same value to the last bit.
TEST(ParseReal, TheStrtodReadingAgreesWithFromChars) {
    // strtod alone would take " 1", "+1" and "0x10", which from_chars does not read in full. The
    // large and tiny exponents sit around the limits of float and double.
    const char* texts[] = {"0",        "-0",
                           "1",        "-1",
                           "0.5",      ".5",
                           "5.",       "1e3",
                           "1E3",      "1e-3",
                           "-2.5e+2",  "123456789.125",
                           "0.1",      "3.4028235e38",
                           "3.5e38",   "1e308",
                           "1e309",    "1e-40",
                           "1e-50",    "1e-310",
                           "1e-400",   "-1e-400",
                           "inf",      "-inf",
                           "infinity", "nan",
                           "",         " 1",
                           "1 ",       "+1",
                           "0x10",     "-0x1p3",
                           "1e",       "e3",
                           "-",        ".",
                           "1.2.3",    "12abc",
                           "1,5",      "--1",
                           "1e+",      "0.000000000000000000000000000000000000000000001"};
    for (const char* text : texts) {
        const Reading<double> d1 = ByFromChars<double>(text), d2 = ByStrtod<double>(text);
        EXPECT_EQ(d1.ok, d2.ok) << "double \"" << text << "\"";
        if (d1.ok && d2.ok) {
            EXPECT_TRUE(Same(d1.value, d2.value)) << "double \"" << text << "\"";
        }
        // Float is read separately because its range is smaller: 3.5e38 fits a double but is past
        // the largest float.
        const Reading<float> f1 = ByFromChars<float>(text), f2 = ByStrtod<float>(text);
        EXPECT_EQ(f1.ok, f2.ok) << "float \"" << text << "\"";
        if (f1.ok && f2.ok) {
            EXPECT_TRUE(Same(f1.value, f2.value)) << "float \"" << text << "\"";
        }
    }
}

TEST(ParseReal, ARefusedTextLeavesTheValueAlone) {
    double d = 7;
    EXPECT_FALSE(ParseRealByStrtod("1x", d));
    EXPECT_FALSE(ParseReal("1x", d));
    EXPECT_EQ(d, 7);
    float f = 7;
    // 1e99 is a well-formed number and would fit a double, so it is the float's range that refuses
    // it.
    EXPECT_FALSE(ParseRealByStrtod("1e99", f));
    EXPECT_EQ(f, 7);
    EXPECT_TRUE(ParseReal("2.25", f));
    EXPECT_EQ(f, 2.25f);
}

}  // namespace
}  // namespace engine
