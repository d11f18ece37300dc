#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/ui/text.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/text_metrics.h"
#include "look/look_screen.h"
#include "look/look_states.h"

namespace game {
namespace {

struct Overflow {
    std::string path;
    std::string line;
};

// Every shown Text below `root` whose lines, measured in the real font at the size it draws at,
// are wider or taller than its rectangle (half a layout unit of rounding allowed). Nearly every
// label shrinks to fit (best fit), so the size it draws at is the fitted one: a label that is
// still too big at its smallest size overflows, as does a wrapped paragraph taller than its box
// or a fixed-size label wider than its box.
std::vector<Overflow> Overflowing(engine::Runtime& runtime, engine::GameObject* root,
                                  int* checked) {
    const engine::TextMetrics& metrics = runtime.GetSystem<engine::TextMetrics>();
    std::vector<Overflow> found;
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
                found.push_back({o->Path(), o->Path() + " \"" + text->text + "\" at size " +
                                                std::to_string(int(size)) + " needs " +
                                                std::to_string(int(block.x)) + "x" +
                                                std::to_string(int(block.y)) + ", has " +
                                                std::to_string(int(area.x)) + "x" +
                                                std::to_string(int(area.y))});
            }
        }
        for (size_t i = 0; i < o->ChildCount(); ++i)
            visit(o->Child(i));
    };
    visit(root);
    return found;
}

struct ScreenSize {
    const char* name;
    int width, height;
};
constexpr ScreenSize kPhone{"Phone", 360, 640};
constexpr ScreenSize k4K{"4K", 2160, 3840};

struct FitCase {
    const LookState* state;
    ScreenSize size;
    std::string Name() const {
        return SuffixOf(state->which) + "_" + state->name + "_" + size.name;
    }
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.Name();
}

std::vector<FitCase> FitCases() {
    std::vector<FitCase> cases;
    for (const LookState& state : LookStates()) {
        for (const ScreenSize& size : {kPhone, k4K})
            cases.push_back({&state, size});
    }
    return cases;
}

class TextFitTest : public ::testing::TestWithParam<FitCase> {
protected:
    // One boot per screen and window size, shared by the cases run in one program.
    static LookScreen* Shared(const LookState& state, const ScreenSize& size) {
        auto& screen = Boots()[{int(state.which), size.width, state.firstRun}];
        if (!screen) {
            screen = std::make_unique<LookScreen>();
            if (!state.firstRun)
                FillPlayer(screen->game.fake.preferences);
            const ::testing::AssertionResult opened =
                screen->Open(state.which, size.width, size.height);
            if (!opened) {
                ADD_FAILURE() << opened.message();
                screen.reset();
            }
        }
        return screen.get();
    }
    static void TearDownTestSuite() { Boots().clear(); }

private:
    static std::map<std::tuple<int, int, bool>, std::unique_ptr<LookScreen>>& Boots() {
        static std::map<std::tuple<int, int, bool>, std::unique_ptr<LookScreen>> boots;
        return boots;
    }
};

// Every page and popup, filled the way the game fills it, grows in and shows all its texts whole.
TEST_P(TextFitTest, EveryShownTextFitsItsRectangle) {
    const FitCase& c = GetParam();
    LookScreen* screen = Shared(*c.state, c.size);
    ASSERT_TRUE(screen);
    engine::Runtime& rt = screen->Runtime();
    CloseAll(rt, c.state->which);
    screen->game.driver.Frames(1);

    const LookView view = c.state->open(rt);
    ASSERT_TRUE(view.root && view.root->ActiveInHierarchy()) << "the state did not open";
    if (view.frame) {
        EXPECT_LT(view.frame->rect.localScale.x, 0.5f) << "the popup pops in from small";
    }
    screen->game.driver.Advance(0.5);
    if (view.frame) {
        EXPECT_NEAR(view.frame->rect.localScale.x, 1.0f, 1e-3f) << "the popup ends at full size";
        EXPECT_NEAR(view.frame->rect.localScale.y, 1.0f, 1e-3f);
    }

    int checked = 0;
    for (const Overflow& overflow : Overflowing(rt, view.root, &checked))
        ADD_FAILURE() << overflow.line;
    // The walk reached the state's labels (titles, buttons, counters).
    EXPECT_GE(checked, 1);
}

INSTANTIATE_TEST_SUITE_P(Screens, TextFitTest, ::testing::ValuesIn(FitCases()),
                         [](const auto& info) { return info.param.Name(); });

}  // namespace
}  // namespace game
