/*
 * Exercises scene loading, object lifetime, lookup, update order and presses on a null backend,
 * then object pooling and seeded random numbers. The fixture registers two small scenes whose
 * components append to a shared event list, and tests compare that list after stepping frames.
 * Much of what is checked is timing: scene switches and destruction wait for the end of a frame,
 * so a test has to step the driver before it looks for their effects.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/backend/null/test_driver.h"
#include "engine/core/logger.h"
#include "engine/core/pool.h"

namespace engine {
namespace {

// Components are created inside scene builders that cannot see the fixture, so they reach its
// event list through this global. It is null outside a fixture test, hence the check before each
// write.
std::vector<std::string>* gEvents = nullptr;

// Notes each lifecycle call with its object's name.
class Lifecycle : public Component {
public:
    void Awake() override { Note("awake"); }
    void Start() override { Note("start"); }
    void Update() override {
        // Notes the first update alone, so expected lists do not grow with the number of frames
        // stepped.
        if (!updated_)
            Note("update");
        updated_ = true;
    }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }

private:
    void Note(const char* what) {
        if (gEvents)
            gEvents->push_back(Object().Name() + ":" + what);
    }
    bool updated_ = false;
};

class Clicker : public Component {
public:
    int clicks = 0;
    // Returning true makes the driver's press report success; the count shows how often the object
    // was reached.
    bool TryPress() override {
        clicks++;
        return true;
    }
};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        gEvents = &events;
        Runtime& rt = driver.GetRuntime();
        // Registered with a folder prefix, while tests also ask for plain "Home", so lookup by
        // short name is exercised too.
        rt.RegisterScene("Scenes/Home", [](Runtime& r) {
            GameObject* home = r.CreateObject("Home");
            home->AddComponent<Lifecycle>();
            GameObject* play = home->CreateChild("Panel")->CreateChild("PlayButton");
            play->SetTag("Play");
            play->AddComponent<Clicker>();
        });
        rt.RegisterScene("Game", [](Runtime& r) {
            GameObject* game = r.CreateObject("Game");
            game->AddComponent<Lifecycle>();
            // The two tagged objects sit at different depths, one under a tray and one directly
            // under the root, so tag lookup has to search the whole tree.
            game->CreateChild("Tray")->CreateChild("Slot0")->SetTag("Slot");
            game->CreateChild("Tray2")->SetTag("Slot");
        });
    }
    // Members are destroyed in reverse order, so the event list goes before the driver. Clearing
    // the pointer first keeps callbacks that run while the driver goes down from writing to a dead
    // vector.
    void TearDown() override { gEvents = nullptr; }

    TestDriver driver;
    std::vector<std::string> events;
};

TEST_F(SceneTest, LifecycleRunsAwakeAtCreationThenStartBeforeUpdate) {
    ASSERT_TRUE(driver.Boot("Home"));
    // Awake runs while the scene is being built, before any frame; Start and Update wait for the
    // first one.
    EXPECT_EQ(events, (std::vector<std::string>{"Home:awake"}));
    driver.Frames(2);
    EXPECT_EQ(events, (std::vector<std::string>{"Home:awake", "Home:start", "Home:update"}));
    events.clear();
    driver.GetRuntime().LoadScene("Game");
    EXPECT_EQ(driver.GetRuntime().CurrentSceneName(), "Scenes/Home");  // not before frame end
    driver.Frames(1);
    EXPECT_EQ(driver.GetRuntime().CurrentSceneName(), "Game");
    // The old scene is fully torn down before the new one is built. The new scene's Start is
    // absent because the switch comes at the end of the frame.
    EXPECT_EQ(events, (std::vector<std::string>{"Home:disable", "Home:destroy", "Game:awake"}));
}

TEST_F(SceneTest, FullAndShortSceneNamesLoadTheSameScene) {
    for (const char* name : {"Home", "Scenes/Home"}) {
        // Going back to the other scene on each pass makes the second name cause a real switch
        // too.
        ASSERT_TRUE(driver.Boot("Game"));
        ASSERT_TRUE(driver.GetRuntime().LoadScene(name));
        driver.Frames(1);
        EXPECT_EQ(driver.GetRuntime().CurrentSceneName(), "Scenes/Home") << name;
    }
}

TEST_F(SceneTest, UnknownSceneLogsItsNameAndKeepsTheCurrentScene) {
    ASSERT_TRUE(driver.Boot("Game"));
    Logger::SetStderr(false);
    // The counter is shared by the whole process, so the test compares it with its earlier value,
    // not with zero. Muting stderr hides the expected message but does not stop the counting.
    const int errors = Logger::Count(LogLevel::Error);
    EXPECT_FALSE(driver.GetRuntime().LoadScene("Scenes/Nowhere"));
    Logger::SetStderr(true);
    EXPECT_EQ(Logger::Count(LogLevel::Error), errors + 1);
    EXPECT_NE(Logger::LastMessage().find("Scenes/Nowhere"), std::string::npos);
    driver.Frames(1);
    EXPECT_EQ(driver.GetRuntime().CurrentSceneName(), "Game");
    EXPECT_NE(driver.Find("Game/Tray/Slot0"), nullptr);
}

TEST_F(SceneTest, SceneLoadKeepsSurvivorsAndDropsTheRest) {
    ASSERT_TRUE(driver.Boot("Home"));
    Runtime& rt = driver.GetRuntime();
    GameObject* services = rt.CreateObject("Services");
    services->SetTag("Services");
    rt.MarkSurvivor(services);
    rt.LoadScene("Game");
    driver.Frames(1);
    EXPECT_EQ(driver.Find("Home"), nullptr);
    EXPECT_EQ(rt.FindWithTag("Services"), services);
    EXPECT_EQ(driver.Find("Services"), services);
    rt.LoadScene("Home");
    driver.Frames(1);
    // A second load shows that the mark outlasts the first scene change and need not be set again.
    EXPECT_EQ(rt.FindWithTag("Services"), services);
}

TEST_F(SceneTest, FindByPathAndByTag) {
    ASSERT_TRUE(driver.Boot("Game"));
    Runtime& rt = driver.GetRuntime();
    GameObject* slot = driver.Find("Game/Tray/Slot0");
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->Path(), "Game/Tray/Slot0");
    EXPECT_EQ(driver.Find("Game/Tray/Slot9"), nullptr);
    // With several matches the first in tree order is returned: the slot under the first tray
    // comes before the second tray.
    EXPECT_EQ(rt.FindWithTag("Slot"), slot);
    EXPECT_EQ(rt.FindAllWithTag("Slot").size(), 2u);
    // Inactive objects and objects on their way out are not found by tag.
    slot->SetActive(false);
    EXPECT_EQ(rt.FindAllWithTag("Slot").size(), 1u);
    // No frame runs between this call and the checks: removal itself waits for the frame's end,
    // but lookups skip the object at once.
    driver.Find("Game/Tray2")->Destroy();
    EXPECT_EQ(rt.FindWithTag("Slot"), nullptr);
    EXPECT_EQ(driver.Find("Game/Tray2"), nullptr);
}

TEST_F(SceneTest, DestroyHappensAtEndOfFrameAndTakesTheSubtree) {
    ASSERT_TRUE(driver.Boot("Home"));
    driver.Frames(1);
    events.clear();
    GameObject* home = driver.Find("Home");
    home->Destroy();
    EXPECT_TRUE(events.empty());
    driver.Frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"Home:disable", "Home:destroy"}));
    // Only the root has a component that notes events, so the fate of its descendants is checked
    // by path.
    EXPECT_EQ(driver.Find("Home/Panel/PlayButton"), nullptr);
}

// Notes its object's name on every update.
class UpdateNote : public Component {
public:
    void Update() override {
        if (gEvents)
            gEvents->push_back(Object().Name());
    }
};

TEST_F(SceneTest, FramesUpdateWhatWasAddedMovedOrDestroyedSinceTheLastInTreeOrder) {
    Runtime& rt = driver.GetRuntime();
    GameObject* a = rt.CreateObject("A");
    GameObject* b = rt.CreateObject("B");
    a->AddComponent<UpdateNote>();
    b->AddComponent<UpdateNote>();
    driver.Frames(1);
    events.clear();
    driver.Frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"A", "B"}));

    // Each change acts on the tree the previous case left, so the cases cannot be reordered or run
    // alone. Parents update before their children: with C under A the order is A, C, B; once A is
    // the last sibling it is B, A, C; after C moves under B it is B, C, A.
    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> next;
    };
    // Filled in by the first case and captured by reference, so the later cases move and destroy
    // that same object.
    GameObject* c = nullptr;
    const Case cases[] = {
        {"component added to an object",
         [&] { (c = a->CreateChild("C"))->AddComponent<UpdateNote>(); },
         {"A", "C", "B"}},
        {"siblings reordered", [&] { a->SetAsLastSibling(); }, {"B", "A", "C"}},
        {"moved to another parent", [&] { c->SetParent(b); }, {"B", "C", "A"}},
        {"second component", [&] { a->AddComponent<UpdateNote>(); }, {"B", "C", "A", "A"}},
        {"destroyed", [&] { c->Destroy(); }, {"B", "A", "A"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        k.change();
        driver.Frames(1);  // new components start and update from the frame after
        events.clear();
        driver.Frames(1);
        EXPECT_EQ(events, k.next);
    }
}

TEST_F(SceneTest, PressReachesTheObjectAtThePath) {
    ASSERT_TRUE(driver.Boot("Home"));
    EXPECT_TRUE(driver.Press("Home/Panel/PlayButton"));
    EXPECT_EQ(driver.Get<Clicker>("Home/Panel/PlayButton")->clicks, 1);
    // The panel has nothing that takes a press, and the press is not handed down to its button.
    EXPECT_FALSE(driver.Press("Home/Panel"));
    // The button itself stays active; an inactive ancestor is enough to block it.
    driver.Find("Home/Panel")->SetActive(false);
    EXPECT_FALSE(driver.Press("Home/Panel/PlayButton"));
}

TEST(ObjectPool, ReusesReleasedInstancesBeforeMakingNewOnes) {
    TestDriver driver;
    Runtime& rt = driver.GetRuntime();
    GameObject* parent = rt.CreateObject("Parent");
    auto* pool = rt.CreateObject("Pool")->AddComponent<ObjectPool>(
        [](GameObject* p) { return p->CreateChild("Item"); });
    GameObject* a = pool->Get(parent);
    GameObject* b = pool->Get(parent);
    EXPECT_NE(a, b);
    // Changes the transform before release, so the checks after reuse prove that the pool resets
    // position to 0, 0 and scale to 1, 1.
    a->SetLocalPosition({40, 50});
    a->SetLocalScale({2, 2});
    pool->Release(a);
    EXPECT_FALSE(a->ActiveSelf());
    EXPECT_EQ(pool->WaitingCount(), 1u);
    GameObject* again = pool->Get(parent);
    EXPECT_EQ(again, a);
    EXPECT_TRUE(again->ActiveSelf());
    EXPECT_EQ(again->Parent(), parent);
    EXPECT_EQ(again->LocalPosition(), (Vec2{0, 0}));
    EXPECT_EQ(again->rect.localScale, (Vec2{1, 1}));
    // Three requests but two instances: the third was served by the released one.
    EXPECT_EQ(pool->CreatedCount(), 2u);
}

TEST(RandomSource, SeededOrderingRepeatsAndRangeStaysInBounds) {
    auto order = [](uint64_t seed) {
        Random rng(seed);
        std::vector<int> items(20);
        for (int i = 0; i < 20; ++i)
            items[size_t(i)] = i;
        rng.OrderByKeys(items);
        return items;
    };
    EXPECT_EQ(order(42), order(42));
    EXPECT_NE(order(42), order(43));
    std::vector<int> sorted = order(7);
    // Sorting the shuffled items must give back 0 to 19, which proves that none was lost or
    // duplicated.
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(sorted[size_t(i)], i);

    Random rng(1);
    std::vector<int> seen(3);
    for (int i = 0; i < 3000; ++i) {
        const int v = rng.Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        seen[size_t(v)]++;
    }
    // 3000 draws over three values average 1000 each, so 800 leaves wide room for chance, and the
    // fixed seed makes the result repeatable.
    for (int count : seen)
        EXPECT_GT(count, 800);
    // The upper bound is exclusive, so equal bounds form an empty range, which yields the lower
    // bound.
    EXPECT_EQ(rng.Range(5, 5), 5);
}

}  // namespace
}  // namespace engine
