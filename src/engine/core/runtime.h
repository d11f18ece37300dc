#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/system.h"

namespace engine {

using SceneBuilder = std::function<void(Runtime&)>;

// The game runtime: the scene tree and the objects kept across scene loads, the frame clock,
// routines, the random source and the per-runtime systems. One instance per process (tests make
// their own).
class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Scenes are built in code by builders registered under their names ("Scenes/Home"). A
    // scene may be loaded by its full name or by its last path segment ("Home").
    void RegisterScene(std::string name, SceneBuilder builder);
    bool HasScene(std::string_view name) const;
    // Replaces the current scene at the end of this frame. An unknown name logs an error naming
    // it, keeps the current scene and returns false.
    bool LoadScene(std::string_view name);
    // Replaces the current scene right away; for start-up and tests.
    bool LoadSceneNow(std::string_view name);
    const std::string& CurrentSceneName() const { return currentScene_; }
    bool IsSceneLoadPending() const { return !pendingScene_.empty(); }

    // Creates an object at the top level of the current scene.
    GameObject* CreateObject(std::string name);
    // Keeps a top-level object (and its subtree) through every later scene load.
    void MarkSurvivor(GameObject* object);
    bool IsSurvivor(const GameObject* object) const;
    // Finds an object by path from the top level ("Game/Tray/Slot0"), in the current scene
    // first and then among the survivors. Objects being destroyed are not found.
    GameObject* Find(std::string_view path) const;
    // The first active object with the tag, in the scene then the survivors.
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindAllWithTag(std::string_view tag) const;
    // The object with this id while it exists and is not being destroyed; null otherwise. What
    // lives outside the runtime keeps an ObjectRef and comes through here, never a raw pointer.
    GameObject* Resolve(uint64_t objectId) const;
    // The holders whose children are the top-level objects.
    GameObject* SceneRoot() const { return sceneRoot_.get(); }
    GameObject* SurvivorRoot() const { return survivorRoot_.get(); }

    // Runs one frame of the given real duration: components, routines, systems, then the end of
    // frame (destruction, scene load).
    void Tick(double unscaledDelta);
    FrameClock& Clock() { return clock_; }
    const FrameClock& Clock() const { return clock_; }
    void SetTimeScale(float scale) { clock_.timeScale = scale < 0 ? 0 : scale; }
    float TimeScale() const { return clock_.timeScale; }
    void SetTargetFrameRate(int fps) { clock_.targetFrameRate = fps; }

    Random& Rng() { return random_; }
    RoutineScheduler& Routines() { return routines_; }

    // The drawable area in pixels; the top-level holders span it.
    Vec2 ScreenSize() const { return screenSize_; }
    void SetScreenSize(Vec2 pixels);

    // The runtime's single instance of a system, created on first use.
    template <typename T>
    T& GetSystem() {
        auto it = systemIndex_.find(std::type_index(typeid(T)));
        if (it != systemIndex_.end())
            return static_cast<T&>(*systems_[it->second]);
        systemIndex_[std::type_index(typeid(T))] = systems_.size();
        systems_.push_back(std::make_unique<T>(*this));
        return static_cast<T&>(*systems_.back());
    }
    template <typename T>
    T* FindSystem() const {
        auto it = systemIndex_.find(std::type_index(typeid(T)));
        return it == systemIndex_.end() ? nullptr : static_cast<T*>(systems_[it->second].get());
    }

    // True while the next frame is needed at once: a scene load or destruction pending,
    // components waiting for their first frame, a tween or animation running, a routine waiting
    // on frames, or a frame requested.
    bool IsBusy() const;
    // Asks for another frame soon; a component that animates calls this from its Update.
    void RequestFrame() { frameRequested_ = true; }
    // How long the frame loop may sleep before game time has something due: 0 while IsBusy(),
    // else the real seconds until the next timed routine or timer, infinity when nothing waits.
    double SecondsUntilNextDue() const;
    // Destroys every object, survivors included, with their OnDestroy calls, and ends every
    // routine. Start-up calls it before tearing down what components may still call into.
    void Shutdown();
    // A request to end the program, honoured by the frame loop.
    void Quit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

    uint64_t NextObjectId() { return ++lastObjectId_; }

    // Something drawn changed: a layout, an active flag, the tree, or what a component draws.
    // A draw list built at the current version and by this runtime is still the picture.
    void NoteVisualChange() { ++visualVersion_; }
    uint64_t VisualVersion() const { return visualVersion_; }
    // Tells this runtime apart from every other one of the process, even one at the same address.
    uint64_t Serial() const { return serial_; }

private:
    friend class Component;
    friend class GameObject;
    const SceneBuilder* ResolveScene(std::string_view name, std::string* fullName) const;
    void QueueDestroy(GameObject* object);
    void EndOfFrame();
    void DestroyPending();
    void ReplaceScene(const std::string& name);
    void ResizeRoot(GameObject* root);
    // An object or component came or went, or siblings changed order.
    void NoteStructureChange() {
        componentsStale_ = true;
        ++visualVersion_;
    }

    // Declared first: the root holders below take ids and register while they are built.
    uint64_t lastObjectId_ = 0;
    uint64_t serial_;
    uint64_t visualVersion_ = 1;
    // frameComponents_ no longer lists every component of the tree in order.
    bool componentsStale_ = true;
    std::unordered_map<uint64_t, GameObject*> objects_;
    FrameClock clock_;
    Random random_;
    RoutineScheduler routines_;
    std::vector<std::unique_ptr<System>> systems_;
    std::map<std::type_index, size_t> systemIndex_;
    std::vector<std::pair<std::string, SceneBuilder>> scenes_;
    std::string currentScene_;
    std::string pendingScene_;
    std::unique_ptr<GameObject> sceneRoot_;
    std::unique_ptr<GameObject> survivorRoot_;
    std::vector<GameObject*> pendingDestroy_;
    std::vector<Component*> frameComponents_;
    Vec2 screenSize_{1080.0f, 1920.0f};
    bool quitRequested_ = false;
    bool frameRequested_ = false;
    // A component became live after this frame's components were gathered: it starts next frame.
    bool startsPending_ = false;
};

}  // namespace engine
