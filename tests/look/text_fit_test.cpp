#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/render/text_layout.h"
#include "engine/render/text_metrics.h"
#include "engine/ui/text.h"
#include "look/look_screen.h"

namespace game {
namespace {

// Every shown Text whose lines, measured in the real font at the size it draws at, are wider or
// taller than its rectangle (half a layout unit of rounding allowed). Nearly every label shrinks
// to fit (best fit), so the size it draws at is the fitted one: a label that is still too big at
// its smallest size overflows, as does a wrapped paragraph taller than its box or a fixed-size
// label wider than its box.
std::vector<std::string> Overflowing(engine::Runtime& runtime, int* checked) {
    const engine::TextMetrics& metrics = runtime.GetSystem<engine::TextMetrics>();
    std::vector<std::string> found;
    std::function<void(engine::GameObject*)> visit = [&](engine::GameObject* o) {
        if (!o->ActiveInHierarchy())
            return;
        const auto* text = o->GetComponent<engine::Text>();
        if (text && text->Enabled() && !text->text.empty() && text->color.a > 0) {
            ++*checked;
            const engine::Vec2 area = o->Size();
            const float size = engine::FitFontSize(*text, area, metrics);
            const auto lines = engine::LayoutLines(*text, size, area.x, metrics);
            const engine::Vec2 block = engine::MeasureBlock(lines, size, metrics);
            if (block.x > area.x + 0.5f || block.y > area.y + 0.5f) {
                found.push_back(
                    o->Path() + " \"" + text->text + "\" at size " + std::to_string(int(size)) +
                    " needs " + std::to_string(int(block.x)) + "x" + std::to_string(int(block.y)) +
                    ", has " + std::to_string(int(area.x)) + "x" + std::to_string(int(area.y)));
            }
        }
        for (size_t i = 0; i < o->ChildCount(); ++i)
            visit(o->Child(i));
    };
    for (engine::GameObject* root : {runtime.SceneRoot(), runtime.SurvivorRoot()})
        visit(root);
    return found;
}

struct FitCase {
    const char* name;
    LookScreen::Which which;
    int width, height;
};

class TextFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(TextFitTest, EveryShownTextFitsItsRectangle) {
    LookScreen screen;
    ASSERT_TRUE(screen.Open(GetParam().which, GetParam().width, GetParam().height));
    int checked = 0;
    for (const std::string& line : Overflowing(screen.Runtime(), &checked))
        ADD_FAILURE() << line;
    // The walk reached the screen's labels (buttons, counters, titles).
    EXPECT_GE(checked, 5);
}

INSTANTIATE_TEST_SUITE_P(Screens, TextFitTest,
                         ::testing::Values(FitCase{"HomePhone", LookScreen::Which::Home, 360, 640},
                                           FitCase{"Home4K", LookScreen::Which::Home, 2160, 3840},
                                           FitCase{"GamePhone", LookScreen::Which::Game, 360, 640},
                                           FitCase{"Game4K", LookScreen::Which::Game, 2160, 3840}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game
