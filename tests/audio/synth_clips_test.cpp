#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "audio/synth_clips.h"

namespace game {
namespace {

double Db(double ratio) {
    return 20.0 * std::log10(ratio);
}

TEST(SynthClips, EveryEffectIsLevelledAndNeverClips) {
    for (const std::string& name : SynthClips::EffectNames()) {
        SCOPED_TRACE(name);
        auto clip = SynthClips::Make(name);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->name, name);
        EXPECT_EQ(clip->samples.size() % 2, 0u);
        EXPECT_GT(clip->Seconds(), 0.05);
        EXPECT_LT(clip->Seconds(), 2.0);
        EXPECT_LE(SynthClips::Peak(*clip), SynthClips::kPeakCeiling + 1e-4);
        // Within a decibel of the common level: no effect jumps out or gets lost.
        EXPECT_NEAR(Db(SynthClips::Loudness(*clip) / SynthClips::kEffectLoudness), 0.0, 1.0);
        // Starts and ends in silence, so playing it never clicks.
        EXPECT_LT(std::abs(clip->samples.front()), 200);
        EXPECT_LT(std::abs(clip->samples.back()), 200);
    }
}

TEST(SynthClips, MusicLoopsSeamlesslyForLongEnough) {
    auto music = SynthClips::Make("music");
    ASSERT_NE(music, nullptr);
    EXPECT_GE(music->Seconds(), 30.0);
    EXPECT_LE(SynthClips::Peak(*music), SynthClips::kPeakCeiling + 1e-4);
    EXPECT_NEAR(Db(SynthClips::Loudness(*music) / SynthClips::kMusicLoudness), 0.0, 1.0);
    // Quieter than the effects, so they stay readable over it.
    EXPECT_LT(SynthClips::Loudness(*music), SynthClips::kEffectLoudness);

    // Across the loop point the wave moves no more than it does between neighbouring samples
    // inside the track.
    const auto& s = music->samples;
    int largestStep = 0;
    for (size_t i = 2; i < s.size(); ++i)
        largestStep = std::max(largestStep, std::abs(s[i] - s[i - 2]));
    for (int channel = 0; channel < 2; ++channel) {
        const int seam = std::abs(s[size_t(channel)] - s[s.size() - 2 + size_t(channel)]);
        EXPECT_LE(seam, largestStep) << "channel " << channel;
    }
    // Never silent for long: the track has no dead gap.
    const size_t frames = s.size() / 2, second = 44100;
    for (size_t start = 0; start + second <= frames; start += second) {
        double sum = 0;
        for (size_t i = start; i < start + second; ++i)
            sum += double(s[2 * i]) * s[2 * i];
        EXPECT_GT(std::sqrt(sum / double(second)), 300.0) << "second " << start / second;
    }
}

TEST(SynthClips, SameSamplesOnEveryRunAndUnknownNamesGiveNothing) {
    EXPECT_EQ(SynthClips::Make("win")->samples, SynthClips::Make("win")->samples);
    EXPECT_EQ(SynthClips::Make("thunder"), nullptr);
    EXPECT_NE(SynthClips::Make("pop")->samples, SynthClips::Make("button1")->samples);
}

}  // namespace
}  // namespace game
