/*
 * Owns two object trees, one for the current scene and one for objects that outlive it, and runs
 * both frame by frame. Tick advances the clock, starts and updates components, resumes routines
 * and updates systems, and only then destroys queued objects and switches to a requested scene.
 * Destruction takes two steps: QueueDestroy marks a whole subtree, which Resolve and the tag
 * searches then pass over, and DestroyPending calls the handlers and frees it. LoadScene likewise
 * only stores a name for the end of the frame, while LoadSceneNow replaces the scene before it
 * returns.
 */
#include "engine/core/runtime.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <unordered_set>

#include "engine/core/logger.h"

namespace engine {
namespace {

// Gives "menu" for "ui/menu", and the whole name when it has no slash.
std::string_view LastSegment(std::string_view name) {
    const size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// Visits a parent before its children, depth first. The callback must not add or remove children,
// since the walk goes by index.
template <typename Fn>
void ForEachInTree(GameObject* object, const Fn& fn) {
    fn(object);
    for (size_t i = 0; i < object->ChildCount(); ++i)
        ForEachInTree(object->Child(i), fn);
}

// Atomic, so runtimes made on different threads get different serials. The first is 1.
uint64_t NextSerial() {
    static std::atomic<uint64_t> last{0};
    return ++last;
}

}  // namespace

Runtime::Runtime()
    : serial_(NextSerial()),
      sceneRoot_(std::make_unique<GameObject>(*this, "")),
      survivorRoot_(std::make_unique<GameObject>(*this, "")) {
    ResizeRoot(sceneRoot_.get());
    ResizeRoot(survivorRoot_.get());
}

Runtime::~Runtime() {
    // Has to run while the roots and systems still exist, because DestroyPending uses both.
    Shutdown();
    // Explicit resets make the objects go before the systems, whatever order the members are
    // declared in.
    sceneRoot_.reset();
    survivorRoot_.reset();
    systems_.clear();
}

void Runtime::Shutdown() {
    // Routines first: their frames may point at components that are about to go.
    routines_.StopAll();
    for (GameObject* root : {sceneRoot_.get(), survivorRoot_.get()}) {
        // Queuing only marks the child and leaves it attached, so the list does not shift under
        // this loop.
        for (size_t i = 0; i < root->ChildCount(); ++i)
            QueueDestroy(root->Child(i));
    }
    DestroyPending();
    // Cleared last, since an OnDestroy handler may have asked for a scene during the teardown.
    pendingScene_.clear();
}

void Runtime::ResizeRoot(GameObject* root) {
    RectTransform r = root->rect;
    r.anchorMin = {0, 0};
    r.anchorMax = {0, 0};
    r.pivot = {0, 0};
    r.anchoredPosition = {0, 0};
    r.sizeDelta = screenSize_;
    root->SetRect(r);
}

void Runtime::SetScreenSize(Vec2 pixels) {
    screenSize_ = pixels;
    ResizeRoot(sceneRoot_.get());
    ResizeRoot(survivorRoot_.get());
}

// Registering a known name swaps its builder but keeps its place in the list, which decides
// between scenes that share a last segment.
void Runtime::RegisterScene(std::string name, SceneBuilder builder) {
    for (auto& [existing, b] : scenes_) {
        if (existing == name) {
            b = std::move(builder);
            return;
        }
    }
    scenes_.emplace_back(std::move(name), std::move(builder));
}

// Tries the exact name over the whole list first, so "b/menu" is not taken for an earlier
// "a/menu". Only then does the last segment count: "menu" or "old/menu" finds "ui/menu", and the
// first registered match wins.
const SceneBuilder* Runtime::ResolveScene(std::string_view name, std::string* fullName) const {
    for (const auto& [registered, builder] : scenes_) {
        if (registered == name) {
            if (fullName)
                *fullName = registered;
            return &builder;
        }
    }
    const std::string_view wanted = LastSegment(name);
    for (const auto& [registered, builder] : scenes_) {
        if (LastSegment(registered) == wanted) {
            if (fullName)
                *fullName = registered;
            return &builder;
        }
    }
    return nullptr;
}

bool Runtime::HasScene(std::string_view name) const {
    return ResolveScene(name, nullptr);
}

bool Runtime::LoadScene(std::string_view name) {
    std::string full;
    if (!ResolveScene(name, &full)) {
        Logger::Error("unknown scene \"", name, "\"; staying in \"", currentScene_, "\"");
        return false;
    }
    // Stores the resolved full name. A second request before the end of the frame replaces the
    // first.
    pendingScene_ = full;
    return true;
}

bool Runtime::LoadSceneNow(std::string_view name) {
    std::string full;
    if (!ResolveScene(name, &full)) {
        Logger::Error("unknown scene \"", name, "\"; staying in \"", currentScene_, "\"");
        return false;
    }
    // Drops an earlier request, which would otherwise replace this scene again at the end of the
    // frame.
    pendingScene_.clear();
    ReplaceScene(full);
    return true;
}

GameObject* Runtime::CreateObject(std::string name) {
    return sceneRoot_->CreateChild(std::move(name));
}

void Runtime::MarkSurvivor(GameObject* object) {
    if (!object || IsSurvivor(object))
        return;
    // The whole top-level tree moves, not just the object: marking c in a/b/c moves a and
    // everything under it.
    GameObject* top = object;
    while (top->Parent() && top->Parent() != sceneRoot_.get())
        top = top->Parent();
    top->SetParent(survivorRoot_.get(), true);
}

bool Runtime::IsSurvivor(const GameObject* object) const {
    for (const GameObject* o = object; o; o = o->Parent()) {
        if (o == survivorRoot_.get())
            return true;
    }
    return false;
}

// Leading slashes are ignored, and a path of nothing else gives null. When both trees hold the
// path, the scene's object wins over the survivor.
GameObject* Runtime::Find(std::string_view path) const {
    while (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    if (path.empty())
        return nullptr;
    if (GameObject* found = sceneRoot_->FindChild(path))
        return found;
    return survivorRoot_->FindChild(path);
}

namespace {
// Works in two modes: with out it gathers every match, parents before children; with only first it
// stops at the first one.
void CollectTagged(GameObject* object, std::string_view tag, std::vector<GameObject*>* out,
                   GameObject** first) {
    // Leaves out the whole subtree, so testing ActiveSelf on the way down also hides active
    // children of an inactive parent.
    if (object->IsDestroying() || !object->ActiveSelf())
        return;
    if (object->Tag() == tag) {
        if (first && !*first)
            *first = object;
        if (out)
            out->push_back(object);
        if (first && !out)
            return;
    }
    for (size_t i = 0; i < object->ChildCount(); ++i) {
        CollectTagged(object->Child(i), tag, out, first);
        if (first && *first && !out)
            return;
    }
}
}  // namespace

GameObject* Runtime::FindWithTag(std::string_view tag) const {
    GameObject* first = nullptr;
    for (GameObject* root : {sceneRoot_.get(), survivorRoot_.get()}) {
        for (size_t i = 0; i < root->ChildCount() && !first; ++i) {
            CollectTagged(root->Child(i), tag, nullptr, &first);
        }
    }
    return first;
}

std::vector<GameObject*> Runtime::FindAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> all;
    for (GameObject* root : {sceneRoot_.get(), survivorRoot_.get()}) {
        for (size_t i = 0; i < root->ChildCount(); ++i) {
            CollectTagged(root->Child(i), tag, &all, nullptr);
        }
    }
    return all;
}

GameObject* Runtime::Resolve(uint64_t objectId) const {
    auto it = objects_.find(objectId);
    // An object that is queued but not yet freed may still be in the map, so its flag has to be
    // checked too.
    if (it == objects_.end() || it->second->IsDestroying())
        return nullptr;
    return it->second;
}

// Destroying an object twice, or one inside a subtree already marked, does nothing. The two roots
// are refused because the runtime needs them until its own end.
void Runtime::QueueDestroy(GameObject* object) {
    if (!object || object->destroying_)
        return;
    if (object == sceneRoot_.get() || object == survivorRoot_.get())
        return;
    ForEachInTree(object, [](GameObject* o) { o->destroying_ = true; });
    pendingDestroy_.push_back(object);
    NoteVisualChange();
}

void Runtime::DestroyPending() {
    // OnDestroy handlers may destroy more objects; keep going until nothing is queued.
    while (!pendingDestroy_.empty()) {
        // Systems and routines let go first, while the doomed objects are still whole and before
        // any handler runs.
        for (auto& system : systems_)
            system->OnObjectsDestroying();
        routines_.StopRoutinesOfDestroyedOwners();

        std::vector<GameObject*> batch;
        // Handlers may queue further objects during the loop below; those go into the emptied
        // pendingDestroy_ and wait for the next round.
        batch.swap(pendingDestroy_);
        // A set, so that a whole board destroyed card by card costs linear time.
        const std::unordered_set<const GameObject*> queued(batch.begin(), batch.end());
        for (GameObject* object : batch) {
            // A queued object whose ancestor is queued too goes with that ancestor.
            bool coveredByAncestor = false;
            // A card queued before its board is in the batch along with it. Skipping the card here
            // keeps its handlers from running twice, as the walk over the board reaches it anyway.
            for (GameObject* p = object->Parent(); p; p = p->Parent()) {
                if (queued.count(p)) {
                    coveredByAncestor = true;
                    break;
                }
            }
            if (coveredByAncestor)
                continue;
            const bool active = object->ActiveInHierarchy();
            ForEachInTree(object, [active](GameObject* o) {
                for (auto& c : o->components_) {
                    // OnDisable goes only to enabled components of active objects, whereas
                    // OnDestroy goes to each component in the tree.
                    if (active && o->ActiveInHierarchy() && c->enabled_)
                        c->OnDisable();
                    c->OnDestroy();
                }
            });
            // The subtree is freed when this goes out of scope, after all its handlers have run,
            // so a handler can still reach its parent and children.
            std::unique_ptr<GameObject> owned = object->DetachFromParent();
        }
    }
}

void Runtime::ReplaceScene(const std::string& name) {
    for (size_t i = 0; i < sceneRoot_->ChildCount(); ++i)
        QueueDestroy(sceneRoot_->Child(i));
    DestroyPending();
    // Changed only after the old objects are gone, so their OnDestroy handlers still see the old
    // scene's name. Survivors are not touched.
    currentScene_ = name;
    std::string resolved;
    const SceneBuilder* builder = ResolveScene(name, &resolved);
    if (builder)
        (*builder)(*this);
}

void Runtime::Tick(double unscaledDelta) {
    clock_.Advance(unscaledDelta);
    // Reset before any component runs, so a request made during this frame still counts in IsBusy
    // afterwards.
    frameRequested_ = false;

    // Gather this frame's components first: objects made during the frame start next frame.
    // The list stays from frame to frame until an object or component comes, goes or moves.
    startsPending_ = false;
    if (componentsStale_) {
        componentsStale_ = false;
        frameComponents_.clear();
        for (GameObject* root : {sceneRoot_.get(), survivorRoot_.get()}) {
            for (size_t i = 0; i < root->ChildCount(); ++i) {
                ForEachInTree(root->Child(i), [this](GameObject* o) {
                    for (auto& c : o->components_)
                        frameComponents_.push_back(c.get());
                });
            }
        }
    }
    // Asked again right before each call, because an earlier component may have disabled or
    // destroyed this one. A queued object keeps its memory until DestroyPending, so its flag can
    // still be read.
    auto live = [](Component* c) {
        return c->enabled_ && !c->owner_->destroying_ && c->owner_->ActiveInHierarchy();
    };
    // All starts come before the first update, so an Update can rely on what other components set
    // up in Start. A component that is not live yet stays unstarted and gets its Start in a later
    // frame.
    for (size_t i = 0; i < frameComponents_.size(); ++i) {
        Component* c = frameComponents_[i];
        if (!c->started_ && live(c)) {
            c->started_ = true;
            c->Start();
        }
    }
    for (size_t i = 0; i < frameComponents_.size(); ++i) {
        Component* c = frameComponents_[i];
        if (c->started_ && live(c))
            c->Update();
    }

    routines_.Resume(clock_.time, clock_.unscaledTime, clock_.frameCount);
    for (size_t i = 0; i < systems_.size(); ++i)
        systems_[i]->Update(clock_);
    EndOfFrame();
}

void Runtime::EndOfFrame() {
    DestroyPending();
    if (!pendingScene_.empty()) {
        const std::string next = std::move(pendingScene_);
        // Cleared before the builder runs, so a LoadScene call made by the builder stays pending
        // for the end of the next frame.
        pendingScene_.clear();
        ReplaceScene(next);
    }
}

bool Runtime::IsBusy() const {
    // Components that became live after this frame's gather (a scene built at its end among
    // them) start, and show what they set up, only on the next frame.
    if (frameRequested_ || startsPending_ || !pendingDestroy_.empty() || !pendingScene_.empty())
        return true;
    for (const auto& system : systems_) {
        if (system->IsBusy())
            return true;
    }
    // A negative hint means that some routine waits on a frame count or a condition, which only
    // further ticks can bring about.
    return routines_.NextDueHint(clock_.time, clock_.unscaledTime, clock_.timeScale) < 0;
}

double Runtime::SecondsUntilNextDue() const {
    if (IsBusy())
        return 0;
    const double due = routines_.NextDueHint(clock_.time, clock_.unscaledTime, clock_.timeScale);
    // A wait due at 12.5 gives 0.5 at time 12.0, and an overdue one gives 0. With nothing waiting
    // the result is infinity.
    return std::max(0.0, due - clock_.unscaledTime);
}

}  // namespace engine
