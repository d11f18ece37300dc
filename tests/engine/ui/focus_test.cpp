#include "engine/ui/button.h"
#include "engine/ui/focus_group.h"
#include "engine/ui/modal.h"
#include "engine/ui/slider.h"
#include "ui_fixture.h"

namespace engine {
namespace {

// A 2 x 2 grid of buttons (A B / C D, A top-left) and a slider below them.
class Focus : public testing::UiFixture {
protected:
    std::vector<std::string> clicked;
    GameObject* a = MakeButton("A", {100, 1200});
    GameObject* b = MakeButton("B", {600, 1200});
    GameObject* c = MakeButton("C", {100, 900});
    GameObject* d = MakeButton("D", {600, 900});
    GameObject* sliderObject = Box(canvas, "Slider", {100, 600, 800, 60});
    Slider* slider = sliderObject->AddComponent<Slider>();

    GameObject* MakeButton(const char* name, Vec2 at) {
        GameObject* o = Box(canvas, name, {at.x, at.y, 300, 150});
        o->AddComponent<Button>()->AddListener([this, name] { clicked.push_back(name); });
        return o;
    }
    void Keys(std::initializer_list<Key> keys, bool shift = false) {
        for (Key k : keys)
            input.KeyDown(k, shift);
    }
};

TEST_F(Focus, TabCyclesInTreeOrderSkippingWhatCannotTakeFocus) {
    c->GetComponent<Button>()->interactable = false;
    d->SetActive(false);
    std::vector<GameObject*> order;
    for (int i = 0; i < 4; ++i) {
        input.KeyDown(Key::Tab, false);
        order.push_back(input.Focused());
    }
    EXPECT_EQ(order, (std::vector<GameObject*>{a, b, sliderObject, a}));
    input.KeyDown(Key::Tab, true);
    EXPECT_EQ(input.Focused(), sliderObject);
    input.KeyDown(Key::Tab, true);
    EXPECT_EQ(input.Focused(), b);
}

TEST_F(Focus, ArrowsMoveToTheNearestWidgetThatWay) {
    struct Case {
        GameObject* from;
        Key key;
        GameObject* to;
    };
    const Case cases[] = {
        {a, Key::Right, b},           {b, Key::Left, a},  {a, Key::Down, c}, {d, Key::Up, b},
        {c, Key::Down, sliderObject}, {b, Key::Right, b},  // nothing further right: focus stays
    };
    for (const Case& cs : cases) {
        input.SetFocus(cs.from);
        input.KeyDown(cs.key, false);
        EXPECT_EQ(input.Focused(), cs.to) << cs.from->Name();
    }
}

TEST_F(Focus, FocusedSliderTakesLeftAndRightButNotUpOrDown) {
    input.SetFocus(sliderObject);
    slider->SetValue(0.5f);
    Keys({Key::Right, Key::Right});
    EXPECT_NEAR(slider->Value(), 0.7f, 1e-4f);
    input.KeyDown(Key::Left, false);
    EXPECT_NEAR(slider->Value(), 0.6f, 1e-4f);
    EXPECT_EQ(input.Focused(), sliderObject);
    input.KeyDown(Key::Up, false);
    EXPECT_EQ(input.Focused(), c);
}

TEST_F(Focus, EnterAndSpacePressTheFocusedButton) {
    Keys({Key::Enter});  // nothing focused yet
    Keys({Key::Tab, Key::Enter, Key::Tab, Key::Space});
    EXPECT_EQ(clicked, (std::vector<std::string>{"A", "B"}));
}

TEST_F(Focus, ModalKeepsFocusInsideItself) {
    input.SetFocus(d);
    GameObject* popup = Box(canvas, "Popup", {100, 100, 880, 400}, false);
    popup->AddComponent<Modal>();
    GameObject* yes = MakeButton("Yes", {50, 50});
    yes->SetParent(popup, false);
    GameObject* no = MakeButton("No", {450, 50});
    no->SetParent(popup, false);
    input.KeyDown(Key::Enter, false);  // focus outside the modal is dropped, not pressed
    EXPECT_TRUE(clicked.empty());
    EXPECT_EQ(input.Focused(), nullptr);
    std::vector<GameObject*> order;
    for (int i = 0; i < 3; ++i) {
        input.KeyDown(Key::Tab, false);
        order.push_back(input.Focused());
    }
    EXPECT_EQ(order, (std::vector<GameObject*>{yes, no, yes}));
    input.KeyDown(Key::Up, false);
    EXPECT_EQ(input.Focused(), yes);
    popup->SetActive(false);
    input.KeyDown(Key::Tab, false);
    EXPECT_EQ(input.Focused(), a);
}

TEST_F(Focus, RingShowsAfterKeyboardUseAndHidesOnPointerUse) {
    EXPECT_EQ(input.FocusRing(), nullptr);
    input.KeyDown(Key::Tab, false);
    ASSERT_TRUE(input.FocusRingVisible());
    const Rect ring = input.FocusRing()->WorldRect();
    const Rect box = a->WorldRect();
    EXPECT_LT(ring.x, box.x);
    EXPECT_GT(ring.x + ring.width, box.x + box.width);
    EXPECT_NEAR(ring.Center().y, box.Center().y, 1e-2f);
    EXPECT_EQ(input.RaycastTarget(box.Center()), a);  // the ring takes no taps
    Tap({250, 975});                                  // tap C
    driver.Frames(1);
    EXPECT_FALSE(input.FocusRingVisible());
    EXPECT_EQ(input.Focused(), c);
    input.KeyDown(Key::Right, false);
    EXPECT_EQ(input.Focused(), d);
    EXPECT_TRUE(input.FocusRingVisible());
}

TEST_F(Focus, FocusIsDroppedWhenTheWidgetGoes) {
    input.SetFocus(a);
    a->SetActive(false);
    driver.Frames(1);
    EXPECT_EQ(input.Focused(), nullptr);
    input.SetFocus(b);
    b->Destroy();
    driver.Frames(1);
    EXPECT_EQ(input.Focused(), nullptr);
    input.KeyDown(Key::Enter, false);
    EXPECT_TRUE(clicked.empty());
}

// A small board of cards 100 x 110 in a focus group, a tray outside it and a button above it.
// Centres: k0 (420, 1140) over k1 (300, 1000) and k2 (500, 1000); k3 (380, 890) below them;
// kLow (540, 860) a little right of k2 but well below; kBlocked (700, 1000) covered; kFar
// (900, 1000) straight right of k2; hud (300, 1300) outside the board.
class BoardFocus : public testing::UiFixture {
protected:
    GameObject* board = MakeBoard();
    GameObject* tray = Box(canvas, "Tray", {0, 100, 1080, 200}, false);
    GameObject* hud = MakeButton(canvas, "Hud", {300, 1300});
    GameObject* k0 = MakeButton(board, "K0", {420, 1140});
    GameObject* k1 = MakeButton(board, "K1", {300, 1000});
    GameObject* k2 = MakeButton(board, "K2", {500, 1000});
    GameObject* k3 = MakeButton(board, "K3", {380, 890});
    GameObject* kLow = MakeButton(board, "KLow", {540, 860});
    GameObject* kBlocked = MakeButton(board, "KBlocked", {700, 1000});
    GameObject* kFar = MakeButton(board, "KFar", {900, 1000});

    GameObject* MakeBoard() {
        GameObject* o = Box(canvas, "Board", {0, 0, 1080, 1920}, false);
        o->AddComponent<FocusGroup>();
        return o;
    }
    GameObject* MakeButton(GameObject* parent, const char* name, Vec2 centre) {
        GameObject* o = Box(parent, name, {centre.x - 50, centre.y - 55, 100, 110});
        o->AddComponent<Button>();
        return o;
    }
    void SetUp() override { kBlocked->GetComponent<Button>()->interactable = false; }
};

TEST_F(BoardFocus, ArrowsWalkTheFreeCardsByPosition) {
    struct Case {
        GameObject* from;
        Key key;
        GameObject* to;
        const char* why;
    };
    const Case cases[] = {
        {k1, Key::Right, k2, "the neighbour on the same row"},
        {k2, Key::Right, kFar, "straight ahead past a blocked card, not the card below"},
        {kFar, Key::Left, k2, "back, skipping the blocked card"},
        {k1, Key::Down, k3, "the staggered card below"},
        {k3, Key::Up, k1, "the nearer of the two above"},
        {k1, Key::Up, k0, "a card up the board before a button outside it"},
        {k0, Key::Up, hud, "out of the board when nothing in it lies that way"},
        {k2, Key::Down, kLow, "the card below, inside the cone"},
        {k1, Key::Left, k1, "nothing that way: the focus stays"},
    };
    for (const Case& c : cases) {
        input.SetFocus(c.from);
        input.KeyDown(c.key, false);
        EXPECT_EQ(input.Focused(), c.to) << c.from->Name() << ": " << c.why;
    }
}

TEST_F(BoardFocus, ATappedCardHandsTheFocusToTheNearestFreeCard) {
    // A tap sends the card to the tray and uncovers the card under it, as the game does.
    k2->GetComponent<Button>()->AddListener([this] {
        k2->SetParent(tray, true);
        kBlocked->GetComponent<Button>()->interactable = true;
    });
    input.SetFocus(k2);
    input.KeyDown(Key::Enter, false);
    EXPECT_EQ(input.Focused(), kLow) << "the nearest card to where the tapped one was";
    EXPECT_TRUE(input.FocusRingVisible());
    const Rect ring = input.FocusRing()->WorldRect();
    EXPECT_TRUE(ring.Contains(kLow->WorldRect().Center()));

    // A card that goes some other way (hidden, here) does the same, a frame later.
    input.SetFocus(kFar);
    kFar->SetActive(false);
    driver.Frames(1);
    EXPECT_EQ(input.Focused(), kBlocked);
    // The last card gone: nothing on the board is left to take the focus.
    for (GameObject* k : {k0, k1, k3, kLow})
        k->SetActive(false);
    kBlocked->SetActive(false);
    driver.Frames(1);
    EXPECT_EQ(input.Focused(), nullptr);
}

TEST_F(BoardFocus, TheFirstTabOrArrowLandsOnTheDefaultFocus) {
    for (const Key key : {Key::Tab, Key::Down}) {
        input.SetFocus(nullptr);
        input.SetDefaultFocus(k3);
        input.KeyDown(key, false);
        EXPECT_EQ(input.Focused(), k3);
    }
    // Once something has focus, Tab walks on from it.
    input.KeyDown(Key::Tab, false);
    EXPECT_NE(input.Focused(), k3);
    // A default that cannot take focus is passed over.
    input.SetFocus(nullptr);
    k3->SetActive(false);
    input.KeyDown(Key::Tab, false);
    EXPECT_EQ(input.Focused(), k0) << "the first in tree order";
}

TEST(FocusBackAction, EscapeRunsTheBackActionUntilTheSceneChanges) {
    TestDriver driver;
    Runtime& rt = driver.GetRuntime();
    UiInput& input = rt.GetSystem<UiInput>();
    int backs = 0;
    rt.RegisterScene("Home", [&](Runtime& r) {
        r.CreateObject("Home");
        r.GetSystem<UiInput>().SetBackAction([&] { backs++; });
    });
    rt.RegisterScene("Game", [](Runtime& r) { r.CreateObject("Game"); });
    ASSERT_TRUE(driver.Boot("Home"));
    driver.Frames(1);
    input.KeyDown(Key::Escape, false);
    EXPECT_EQ(backs, 1);
    // A reload of the same scene binds it afresh.
    rt.LoadScene("Home");
    driver.Frames(2);
    input.KeyDown(Key::Escape, false);
    EXPECT_EQ(backs, 2);
    rt.LoadScene("Game");
    driver.Frames(1);
    input.KeyDown(Key::Escape, false);
    EXPECT_EQ(backs, 2);
    // Bound by something that outlives scenes, it is still cleared by the next one.
    input.SetBackAction([&] { backs += 10; });
    rt.LoadScene("Game");
    driver.Frames(1);
    input.KeyDown(Key::Escape, false);
    EXPECT_EQ(backs, 2);
}

}  // namespace
}  // namespace engine
