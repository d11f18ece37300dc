#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "audio/clip_library.h"
#include "audio/synth_clips.h"
#include "engine/core/runtime.h"

namespace game {
namespace {

double Db(double ratio) {
    return 20.0 * std::log10(ratio);
}

// What the player hears at equal sliders: each clip's loudest 50 ms times its base volume.
double Heard(const Sound& s) {
    return SynthClips::Loudness(*s.AudioClip) * s.Volume;
}

TEST(MixLevels, EffectsSitTogetherAndTheMusicBelowThem) {
    engine::Runtime runtime;
    ClipLibrary library(runtime);
    double quietest = 1e9, loudest = 0;
    for (const std::vector<Sound>& list : {library.SceneSounds(), library.ServiceSounds()}) {
        for (const Sound& s : list) {
            SCOPED_TRACE(s.Name);
            ASSERT_NE(s.AudioClip, nullptr);
            quietest = std::min(quietest, Heard(s));
            loudest = std::max(loudest, Heard(s));
        }
    }
    // Within 3 dB: base volumes only shade how present a moment is, none jumps out.
    EXPECT_LT(Db(loudest / quietest), 3.0);
    // The music stays 4 to 10 dB under the quietest effect: effects read over it, and it does
    // not vanish under them.
    const Sound music = library.MusicTracks().front();
    const double under = Db(quietest / Heard(music));
    EXPECT_GT(under, 4.0);
    EXPECT_LT(under, 10.0);
}

}  // namespace
}  // namespace game
