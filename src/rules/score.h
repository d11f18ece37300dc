#pragma once

#include <array>
#include <limits>

#include "rules/types.h"

namespace rules {

// The score bands of the three stars of a level, in single-precision floats as the score bar
// places its markers.
struct StarBands {
    float minScore = 0.0f;
    float maxScore = 90.0f;
    // [lower, upper] bound of each band.
    std::array<float, 2> one{};
    std::array<float, 2> two{};
    std::array<float, 2> three{};
    // The lower bounds as fractions of maxScore: where the bar earns each star.
    std::array<float, 3> fill{};

    // The bands of level `levelIndex` (0-based) with `cardCount` cards.
    static StarBands ForLevel(int levelIndex, int cardCount);
    // The stars a score earns: a score on a band's lower bound does not earn it yet.
    StarLevel Reached(int score) const;
};

// Points of one cleared triple at combo level `level`.
inline int TriplePoints(int level) {
    return 3 * level;
}
// The combo level after a clear made at `level`: one more, at most 4.
inline int NextComboLevel(int level) {
    return level > 3 ? 4 : level + 1;
}

// The combo timeline: it drains after each clear and ends the chain when it runs out. It drains
// only while nothing holds it (a popup, a booster's animation). Times are game seconds.
class Timeline {
public:
    static constexpr double kNever = std::numeric_limits<double>::infinity();

    bool Running() const { return running_; }
    bool Held() const { return held_; }
    // Fills the timeline again for `seconds`, at `time`.
    void Start(double time, double seconds);
    void Stop() { running_ = false; }
    // Holds or lets go at `time`.
    void SetHeld(double time, bool held);
    // When it runs out if nothing changes: never while held or stopped.
    double EndsAt() const { return running_ && !held_ ? endsAt_ : kNever; }
    // Seconds of draining left at `time`.
    double Left(double time) const;

private:
    bool running_ = false;
    bool held_ = false;
    // While draining: when it runs out; while held: the seconds left.
    double endsAt_ = 0.0;
    double left_ = 0.0;
};

}  // namespace rules
