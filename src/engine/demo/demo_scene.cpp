/*
 * Registers a scene of three boxes, each carrying a component whose endless routine starts a
 * tween, waits out its length, logs the lap and turns round.
 */
#include "engine/demo/demo_scene.h"

#include "engine/core/logger.h"
#include "engine/core/runtime.h"
#include "engine/tween/tween.h"

namespace engine {
namespace {

// Sends its object back and forth and reports each lap.
class Shuttle : public Component {
public:
    void Start() override { StartRoutine(Laps()); }

private:
    Routine Laps() {
        for (int lap = 1;; ++lap) {
            Tweens(Object()).MoveLocal(&Object(), {lap % 2 ? 300.0f : -300.0f, 0}, 0.5f,
                                       Ease::InOutQuad);
            // MoveLocal only starts the tween, so this wait has to match its 0.5 seconds; a
            // shorter one would begin the next lap, aimed the other way, before this one ended.
            co_await Seconds(0.5);
            Logger::Debug("demo lap ", lap);
        }
    }
};

}  // namespace

void RegisterDemoScene(Runtime& runtime) {
    runtime.RegisterScene("Demo", [](Runtime& rt) {
        GameObject* stage = rt.CreateObject("Stage");
        stage->StretchToParent();
        for (int i = 0; i < 3; ++i) {
            GameObject* box = stage->CreateChild("Box" + std::to_string(i));
            box->SetSize({120, 120});
            box->SetLocalPosition({0, float(i - 1) * 200.0f});
            box->AddComponent<Shuttle>();
        }
    });
}

}  // namespace engine
