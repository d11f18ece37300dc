#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/null/test_driver.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_input.h"
#include "platform/web/fake_browser.h"
#include "platform/web/web_text_box.h"

namespace platform {
namespace {

// A name field on a 1080 x 1920 game, a phone's page at 3 pixels per CSS pixel around it, and the
// page's box wired to the game's keyboard input.
class WebTextBoxTest : public ::testing::Test {
protected:
    engine::TestDriver driver;
    engine::Runtime& rt = driver.GetRuntime();
    engine::UiInput& input = rt.GetSystem<engine::UiInput>();
    FakeBrowser browser;
    engine::GameObject* canvas = nullptr;
    engine::GameObject* fieldObject = nullptr;
    engine::InputField* field = nullptr;
    std::vector<std::string> submits;
    WebTextBox box{rt,
                   browser,
                   {[this](engine::Key key) { input.KeyDown(key, false); },
                    [this](const std::string& text) { input.TextTyped(text); }}};

    void SetUp() override {
        rt.SetScreenSize({1080, 1920});
        browser.canvasWidth = 1080;
        browser.canvasHeight = 1920;
        canvas = rt.CreateObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        fieldObject = Box("Name", {100, 900, 800, 120});
        field = fieldObject->AddComponent<engine::InputField>();
        engine::GameObject* text = fieldObject->CreateChild("Text");
        text->StretchToParent();
        field->textComponent = text->AddComponent<engine::Text>("", 40.0f);
        field->onSubmit.AddListener([this](const std::string& v) { submits.push_back(v); });
        Box("Elsewhere", {100, 300, 800, 120});
        driver.Frames(1);
    }
    engine::GameObject* Box(const char* name, engine::Rect r) {
        engine::GameObject* o = canvas->CreateChild(name);
        o->SetAnchor({0, 0});
        o->SetPivot({0, 0});
        o->SetAnchoredPosition({r.x, r.y});
        o->SetSizeDelta({r.width, r.height});
        o->AddComponent<engine::Image>();
        return o;
    }
    void Tap(engine::Vec2 p) {
        input.PointerDown(p);
        input.PointerUp(p);
    }
    // The player changes the box's text to `text`; a frame hands it to the game.
    void Type(const std::string& text, int enters = 0) {
        browser.typed = {text, enters};
        box.Frame();
        driver.Frames(1);
    }
};

// The box opens with the field's text while the field takes text and closes after; each change
// the player makes in it becomes the field's text, whatever the field's caret, and Enter comes
// after the text it follows.
TEST_F(WebTextBoxTest, TheBoxStandsInForTheFocusedField) {
    box.Frame();
    EXPECT_EQ(browser.textBoxSyncs, 0) << "no field, nothing to tell";
    Tap({500, 960});
    field->SetValue("Zoë");
    box.Frame();
    EXPECT_TRUE(browser.textBoxOpen);
    EXPECT_EQ(browser.textBoxText, "Zoë");

    struct Step {
        const char* typed;
        const char* value;
    };
    const Step steps[] = {
        {"Zoé", "Zoé"},      // the last letter, two bytes each, replaced
        {"Zo", "Zo"},        // deleted
        {"Zoe42", "Zoe42"},  // added
        {"Max", "Max"},      // all of it
        {"", ""},            // emptied
        {"Ånnä", "Ånnä"},    // from nothing
        {"Ånnä", "Ånnä"},    // unchanged
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.typed);
        input.KeyDown(engine::Key::Home, false);  // the field's caret may be anywhere
        Type(s.typed);
        EXPECT_EQ(field->Value(), s.value);
        box.Frame();
        EXPECT_EQ(browser.textBoxText, s.value);
    }

    // The field's own limit holds, and the box is told the text the field kept.
    field->characterLimit = 5;
    Type("Maximilian");
    EXPECT_EQ(field->Value(), "Maxim");
    box.Frame();
    EXPECT_EQ(browser.textBoxText, "Maxim");

    Type("Ann", 1);
    EXPECT_EQ(submits, (std::vector<std::string>{"Ann"}));

    // Focus elsewhere closes the box; what is typed after reaches nothing.
    Tap({500, 360});
    box.Frame();
    EXPECT_FALSE(browser.textBoxOpen);
    Type("Bob", 1);
    EXPECT_EQ(field->Value(), "Ann");
    EXPECT_EQ(submits.size(), 1u);
}

// The page asks in the tap itself whether it lands on a text field: the page's CSS pixels map to
// the game's part of the canvas, bars included.
TEST_F(WebTextBoxTest, ThePageKnowsInTheTapWhetherItLandsOnAField) {
    struct Case {
        const char* what;
        int canvasWidth;
        float ratio;
        float cssX, cssY;
        bool field;
    };
    const Case cases[] = {
        {"on the field", 1080, 3, 500 / 3.0f, (1920 - 960) / 3.0f, true},
        {"on its right edge", 1080, 3, 895 / 3.0f, (1920 - 960) / 3.0f, true},
        {"past its right edge", 1080, 3, 905 / 3.0f, (1920 - 960) / 3.0f, false},
        {"on another box", 1080, 3, 500 / 3.0f, (1920 - 360) / 3.0f, false},
        // A wider canvas has 100 px bars on each side: the field is 100 px further right.
        {"on the field between bars", 1280, 2, 600 / 2.0f, (1920 - 960) / 2.0f, true},
        {"left of it between bars", 1280, 2, 150 / 2.0f, (1920 - 960) / 2.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        browser.canvasWidth = c.canvasWidth;
        browser.ratio = c.ratio;
        EXPECT_EQ(box.FieldAt(c.cssX, c.cssY), c.field);
    }
    browser.canvasWidth = 1080;
    browser.ratio = 3;
    field->interactable = false;
    EXPECT_FALSE(box.FieldAt(500 / 3.0f, (1920 - 960) / 3.0f)) << "a field that takes no text";
}

}  // namespace
}  // namespace platform
