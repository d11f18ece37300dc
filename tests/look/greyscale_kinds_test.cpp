#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/backend/sdl/sdl_fonts.h"
#include "engine/render/pixel_image.h"
#include "gameplay/type_card.h"

namespace game {
namespace {

constexpr int kSide = 32;

// The kind's picture as the card shows it, on the card's face colour, in greyscale, 32 x 32.
std::vector<double> GreyCard(engine::SdlFonts& fonts, const char* emoji) {
    const engine::PixelImage small = engine::Resample(fonts.Emoji(emoji), kSide, kSide);
    // The middle of the face's gradient (#ffffff to #e6ebf8), where the picture sits.
    const double face[3] = {242.5, 245.0, 251.5};
    std::vector<double> grey;
    for (uint32_t p : small.pixels) {
        const double a = engine::AlphaOf(p) / 255.0;
        const double rgb[3] = {engine::RedOf(p) * a + face[0] * (1 - a),
                               engine::GreenOf(p) * a + face[1] * (1 - a),
                               engine::BlueOf(p) * a + face[2] * (1 - a)};
        grey.push_back(0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2]);
    }
    return grey;
}

double MeanAbsoluteDifference(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::abs(a[i] - b[i]);
    return sum / double(a.size());
}

// The picture moved one pixel right and down, the edge repeated.
std::vector<double> Shifted(const std::vector<double>& g) {
    std::vector<double> out(g.size());
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            out[size_t(y * kSide + x)] = g[size_t(std::max(0, y - 1) * kSide + std::max(0, x - 1))];
    return out;
}

// Players who cannot tell colours apart see the kinds by shape and lightness alone. The measure is
// the mean absolute difference of the 32 x 32 greyscale cards. Its noise floor is one picture
// against itself nudged by a pixel (3 to 22 grey levels, more for detailed pictures), so every pair
// must differ by clearly more than either kind does from its own nudge, and by at least 8 grey
// levels, about 3% of the range. Today the closest pair (bone and cloud, both pale) is at 10.7 and
// the smallest ratio (apple and cookie) 1.63.
TEST(GreyscaleKinds, EveryPairOfKindsDiffersClearlyWithoutColour) {
    constexpr double kMinDifference = 8.0;
    constexpr double kMinOverNudge = 1.4;
    engine::SdlFonts fonts;
    const auto& emoji = TypeEmoji();
    std::vector<std::vector<double>> cards;
    std::vector<double> nudge;
    for (const char* e : emoji) {
        cards.push_back(GreyCard(fonts, e));
        nudge.push_back(MeanAbsoluteDifference(cards.back(), Shifted(cards.back())));
        // A blank or flat picture would make every measure meaningless.
        ASSERT_GT(nudge.back(), 1.0) << e;
    }
    for (size_t i = 0; i < cards.size(); ++i) {
        for (size_t j = i + 1; j < cards.size(); ++j) {
            const double d = MeanAbsoluteDifference(cards[i], cards[j]);
            EXPECT_GE(d, kMinDifference) << emoji[i] << " and " << emoji[j];
            EXPECT_GE(d, kMinOverNudge * std::max(nudge[i], nudge[j]))
                << emoji[i] << " and " << emoji[j] << " differ by " << d;
        }
    }
}

}  // namespace
}  // namespace game
