#pragma once

#include <limits>
#include <type_traits>

namespace game {

// Sums and differences that stop at the ends of their type instead of wrapping: a stored number
// may be anything a hand-edited or foreign file holds, and one step past the maximum must not
// turn a top level or a full stock into a negative one.
template <typename T>
constexpr T SaturatingAdd(T a, T b) {
    static_assert(std::is_integral_v<T> && std::is_signed_v<T>);
    T sum{};
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

template <typename T>
constexpr T SaturatingSub(T a, T b) {
    static_assert(std::is_integral_v<T> && std::is_signed_v<T>);
    T difference{};
    if (!__builtin_sub_overflow(a, b, &difference))
        return difference;
    return b < 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

}  // namespace game
