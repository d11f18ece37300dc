/*
 * Derives the score thresholds of the stars from a level's number and card count, and runs a
 * countdown that pauses by swapping its end time for the seconds left.
 */
#include "rules/score.h"

#include <cmath>

namespace rules {

// For level 4 with 60 cards the top is 234, and the bands run 60 to 98, 99 to 147 and 148 to 234.
StarBands StarBands::ForLevel(int levelIndex, int cardCount) {
    StarBands b;
    const float L = float(levelIndex);
    b.minScore = float(cardCount);
    b.maxScore = 36.0f * L + 90.0f;
    b.one = {b.minScore, (b.minScore + b.maxScore) / 3.0f};
    b.two = {b.one[1] + 1.0f, std::floor((b.minScore + b.maxScore) * 0.5f)};
    b.three = {b.two[1] + 1.0f, b.maxScore};
    b.fill = {b.one[0] / b.maxScore, b.two[0] / b.maxScore, b.three[0] / b.maxScore};
    return b;
}

StarLevel StarBands::Reached(int score) const {
    const float f = float(score) / maxScore;
    return f > fill[2]   ? StarLevel::three
           : f > fill[1] ? StarLevel::two
           : f > fill[0] ? StarLevel::one
                         : StarLevel::none;
}

void Timeline::Start(double time, double seconds) {
    running_ = true;
    // Both forms are set because a start may come while held: then left_ counts, and release works
    // out endsAt_ afresh.
    left_ = seconds;
    endsAt_ = time + seconds;
}

void Timeline::SetHeld(double time, bool held) {
    if (held == held_)
        return;
    held_ = held;
    if (!running_)
        return;
    if (held)
        left_ = endsAt_ - time;
    else
        endsAt_ = time + left_;
}

double Timeline::Left(double time) const {
    if (!running_)
        return 0.0;
    return held_ ? left_ : endsAt_ - time;
}

}  // namespace rules
