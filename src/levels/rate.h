#pragma once

namespace levels {

// A share of successes with its 95% Wilson score interval, which stays inside [0, 1] and is
// sound near 0% and 100%, where the normal approximation is not.
struct Rate {
    int wins = 0;
    int trials = 0;
    double rate = 0;
    double low = 0;
    double high = 0;
};

// z is the normal quantile of the interval's confidence: 1.96 for 95%.
Rate WilsonRate(int wins, int trials, double z = 1.959963984540054);

}  // namespace levels
