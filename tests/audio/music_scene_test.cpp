#include <gtest/gtest.h>

#include <vector>

#include "audio/audio_fixture.h"

namespace game {
namespace {

// The music across scene changes, frame by frame on the silent output.
class MusicSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        f.game.Runtime().RegisterScene("Claims", [this](engine::Runtime& rt) {
            rt.CreateObject("Screen");
            f.audio->PlayMusic();
        });
        f.game.Runtime().RegisterScene("Quiet",
                                       [](engine::Runtime& rt) { rt.CreateObject("Screen"); });
        f.game.Runtime().LoadSceneNow("Claims");
        audio.SetMusicVolume(0.8f);
        audio.SetMusicOn(true);
        audio.PlayMusic();
        f.game.driver.Frames(2);
    }
    // The track's volume after each of `frames` frames.
    std::vector<float> Volumes(int frames) {
        std::vector<float> v;
        for (int i = 0; i < frames; ++i) {
            f.game.driver.Frames(1);
            v.push_back(f.Track()->IsPlaying() ? f.Track()->Volume() : -1.0f);
        }
        return v;
    }
    AudioFixture f;
    AudioService& audio = *f.audio;
    const float full = 0.8f * 0.5f;
};

TEST_F(MusicSceneTest, ASceneThatPlaysTheSameTrackTakesItOverWithoutABreak) {
    f.game.Runtime().LoadScene("Claims");
    for (float v : Volumes(60))
        ASSERT_FLOAT_EQ(v, full);
}

TEST_F(MusicSceneTest, ASceneWithoutMusicFadesItOutInsteadOfCutting) {
    f.game.Runtime().LoadScene("Quiet");
    const std::vector<float> v = Volumes(40);
    const int frames = int(Music::kSceneFade * 60 + 0.5f);
    // The fade starts within two frames of the load (the new scene's first frame).
    size_t start = 0;
    while (start < v.size() && v[start] == full)
        ++start;
    ASSERT_LE(start, 2u);
    // Falling every frame from full, never a jump of more than about one step.
    float last = full;
    for (size_t i = start; i < start + size_t(frames) - 1; ++i) {
        ASSERT_GT(v[i], 0.0f) << "frame " << i;
        ASSERT_LT(v[i], last) << "frame " << i;
        ASSERT_LE(last - v[i], full / float(frames) * 1.5f) << "frame " << i;
        last = v[i];
    }
    for (size_t i = start + size_t(frames); i < v.size(); ++i)
        ASSERT_EQ(v[i], -1.0f) << "stopped by frame " << i;
    // Stopped at its own volume, so the next start is at full level at once.
    EXPECT_FLOAT_EQ(f.Track()->Volume(), full);
    f.game.Runtime().LoadScene("Claims");
    EXPECT_FLOAT_EQ(Volumes(1)[0], full);
}

TEST_F(MusicSceneTest, AScenePlayingItDuringTheFadeBringsItBackUp) {
    f.game.Runtime().LoadScene("Quiet");
    const std::vector<float> down = Volumes(10);
    ASSERT_LT(down.back(), full);
    ASSERT_GT(down.back(), 0.0f);
    audio.PlayMusic();
    const std::vector<float> up = Volumes(40);
    float last = down.back();
    for (float v : up) {
        ASSERT_GE(v, last);  // never stopped (-1) and never lower again
        last = v;
    }
    EXPECT_FLOAT_EQ(up.back(), full);
}

}  // namespace
}  // namespace game
