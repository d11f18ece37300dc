/*
 * Drives an InputField with keys, typed text, pastes and taps, and checks its value, caret,
 * placeholder and events. The fixture builds a field with two Text children, wires them up and
 * taps the field, so every test starts with it focused and empty. Caret positions are byte offsets
 * into UTF-8 text, whereas the character limit counts code points.
 */
#include <cmath>

#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "ui_fixture.h"

namespace engine {
namespace {

class InputFieldTest : public testing::UiFixture {
protected:
    GameObject* fieldObject = Box(canvas, "Name", {100, 900, 800, 120});
    InputField* field = fieldObject->AddComponent<InputField>();
    // AddText hangs its object under fieldObject, so these two members must be declared after it.
    Text* content = AddText("Text", "");
    Text* hint = AddText("Placeholder", "Your name");
    std::vector<std::string> changes, submits;

    Text* AddText(const char* name, const char* text) {
        GameObject* o = fieldObject->CreateChild(name);
        // Stretching the text and aligning it left makes it begin at the field's left edge, x 100,
        // which the caret test relies on.
        o->StretchToParent();
        auto* t = o->AddComponent<Text>(text, 40.0f);
        t->SetAlignment(TextAlign::Left);
        return t;
    }
    void SetUp() override {
        field->textComponent = content;
        field->placeholder = hint;
        field->onValueChanged.AddListener([this](const std::string& v) { changes.push_back(v); });
        field->onSubmit.AddListener([this](const std::string& v) { submits.push_back(v); });
        driver.Frames(1);
        // The centre of the field: 100 + 800 / 2 and 900 + 120 / 2. Text and listeners are wired
        // before this tap gives it focus.
        Tap({500, 960});
    }
};

TEST_F(InputFieldTest, TypingEditsAtTheCaret) {
    EXPECT_EQ(input.Focused(), fieldObject);
    EXPECT_TRUE(input.WantsTextInput());
    EXPECT_TRUE(hint->Object().ActiveSelf());
    input.TextTyped("Tom");
    EXPECT_FALSE(hint->Object().ActiveSelf());
    struct Step {
        Key key;
        const char* typed;  // typed after the key, or null
        const char* value;
        size_t caret;
    };
    // Each row carries on from the value and caret the row before left. After "Amé" the caret is
    // at 4, since "é" takes two bytes, and Left steps back to 2 in one move. The Space key alone
    // adds nothing, as characters arrive through TextTyped.
    const Step steps[] = {
        {Key::Home, "A", "ATom", 1},
        {Key::Right, nullptr, "ATom", 2},
        {Key::Backspace, nullptr, "Aom", 1},
        {Key::Delete, nullptr, "Am", 1},
        {Key::End, "é", "Amé", 4},
        {Key::Left, nullptr, "Amé", 2},  // over a 2-byte letter
        {Key::Delete, nullptr, "Am", 2},
        {Key::Space, nullptr, "Am", 2},
    };
    for (const Step& s : steps) {
        input.KeyDown(s.key, false);
        if (s.typed)
            input.TextTyped(s.typed);
        EXPECT_EQ(field->Value(), s.value);
        EXPECT_EQ(field->CaretPosition(), s.caret) << s.value;
    }
    EXPECT_EQ(content->text, "Am");
    EXPECT_EQ(changes.back(), "Am");
    // Enter submits but keeps the focus, so the Backspaces below still edit the field.
    input.KeyDown(Key::Enter, false);
    EXPECT_EQ(submits, std::vector<std::string>{"Am"});
    // Deleting the last letters brings the placeholder back.
    input.KeyDown(Key::Backspace, false);
    input.KeyDown(Key::Backspace, false);
    EXPECT_EQ(field->Value(), "");
    EXPECT_TRUE(hint->Object().ActiveSelf());
}

TEST_F(InputFieldTest, CharacterLimitCutsTypedAndPastedText) {
    field->characterLimit = 5;
    input.Paste("ab\ncdefgh");  // the newline cannot be held on one line
    EXPECT_EQ(field->Value(), "abcde");
    input.TextTyped("x");
    EXPECT_EQ(field->Value(), "abcde");
    // The paste counts as one change however many letters it brings, and the refused "x" raises no
    // event.
    EXPECT_EQ(changes.size(), 1u);
    input.KeyDown(Key::Home, false);
    // Deleting "a" leaves four code points under a limit of five, so only the first of the two
    // pasted emoji fits.
    input.KeyDown(Key::Delete, false);
    input.Paste("🍎🍇");  // code points, not bytes
    EXPECT_EQ(field->Value(), "🍎bcde");
    // The limit also applies to values set from code.
    field->SetValue("0123456789");
    EXPECT_EQ(field->Value(), "01234");
}

TEST_F(InputFieldTest, CaretFollowsTheTextAndBlinksOnlyWhileFocused) {
    input.TextTyped("Hello");
    GameObject* caret = field->CaretObject();
    ASSERT_NE(caret, nullptr);
    // Remembered before Home moves the caret, to serve later as the place to tap near the end of
    // the text.
    const float end = caret->WorldRect().Center().x;
    input.KeyDown(Key::Home, false);
    EXPECT_NEAR(caret->WorldRect().Center().x, 100.0f, 1e-2f);
    EXPECT_GT(end, 200.0f);
    // A tap near the end puts the caret there.
    input.PointerDown({end - 3, 960});
    input.PointerUp({end - 3, 960});
    EXPECT_EQ(field->CaretPosition(), 5u);

    int lit = 0, dark = 0;
    for (int i = 0; i < 120; ++i) {
        driver.Frames(1);
        (field->CaretVisible() ? lit : dark)++;
    }
    EXPECT_GT(lit, 40);
    EXPECT_GT(dark, 40);
    // The blink wakes the loop on a timer, not every frame.
    EXPECT_GT(rt.SecondsUntilNextDue(), 0.0);
    EXPECT_LT(rt.SecondsUntilNextDue(), 0.6);

    // The field covers x 100 to 900 and y 900 to 1020, so this tap misses it and takes the focus
    // away.
    Tap({1000, 100});  // elsewhere
    EXPECT_EQ(input.Focused(), nullptr);
    EXPECT_FALSE(input.WantsTextInput());
    driver.Frames(60);
    EXPECT_FALSE(field->CaretVisible());
    EXPECT_FALSE(rt.IsBusy());
    // Infinity means no timer is pending: an unfocused field must not go on waking the loop to
    // blink.
    EXPECT_TRUE(std::isinf(rt.SecondsUntilNextDue()));
    input.TextTyped("zz");
    EXPECT_EQ(field->Value(), "Hello");
}

}  // namespace
}  // namespace engine
