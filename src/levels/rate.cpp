/*
 * Turns wins out of trials into a share and its Wilson interval, which spans the whole of 0 to 1
 * when nothing was tried.
 */
#include "levels/rate.h"

#include <algorithm>
#include <cmath>

namespace levels {

Rate WilsonRate(int wins, int trials, double z) {
    Rate r;
    r.wins = wins;
    r.trials = trials;
    if (trials <= 0) {
        r.high = 1;
        return r;
    }
    const double n = trials;
    const double p = wins / n;
    const double z2 = z * z;
    const double scale = 1 + z2 / n;
    const double centre = (p + z2 / (2 * n)) / scale;
    const double half = z * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n)) / scale;
    r.rate = p;
    // With no wins the formula reaches 0 only up to rounding, so the bound is set outright.
    r.low = wins == 0 ? 0 : std::max(0.0, centre - half);
    r.high = wins == trials ? 1 : std::min(1.0, centre + half);
    return r;
}

}  // namespace levels
