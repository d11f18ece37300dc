// A minimal input router that lets the window link before the full UI input router exists: a
// press on the topmost button under the pointer clicks it on release. It compiles to nothing as
// soon as engine/ui/ui_input.cpp is present.
#if !__has_include("engine/ui/ui_input.cpp")

#include "engine/core/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_input.h"

namespace engine {

// PointerDown sets the pressed object, and PointerUp or OnObjectsDestroying clears it. It is a
// plain pointer that owns nothing, so it must be dropped before its object goes away.
struct UiInput::State {
    GameObject* pressed = nullptr;
    std::function<void()> back;
};

namespace {

// Walks the tree parent first and lets each later match overwrite `hit`, so a child beats its
// parent and a later sibling an earlier one. An inactive or dying object hides its whole subtree,
// but a child outside its parent's rectangle can still be hit.
void Topmost(GameObject* object, Vec2 p, GameObject** hit) {
    if (!object->ActiveSelf() || object->IsDestroying())
        return;
    const Image* image = object->GetComponent<Image>();
    if (image && image->raycastTarget && object->WorldRect().Contains(p))
        *hit = object;
    for (size_t i = 0; i < object->ChildCount(); ++i)
        Topmost(object->Child(i), p, hit);
}

// The nearest button up the tree decides: when it is not interactable the result is null, even if
// a button further up is.
Button* ButtonOf(GameObject* object) {
    for (GameObject* o = object; o; o = o->Parent()) {
        if (Button* b = o->GetComponent<Button>())
            return b->interactable ? b : nullptr;
    }
    return nullptr;
}

}  // namespace

UiInput::UiInput(Runtime& runtime) : runtime_(runtime), state_(std::make_unique<State>()) {}
UiInput::~UiInput() = default;

GameObject* UiInput::HitTest(Vec2 screen) const {
    GameObject* hit = nullptr;
    // The survivor root is searched second, so its objects win over the scene's.
    for (GameObject* root : {runtime_.SceneRoot(), runtime_.SurvivorRoot()}) {
        for (size_t i = 0; i < root->ChildCount(); ++i)
            Topmost(root->Child(i), screen, &hit);
    }
    return hit;
}

void UiInput::PointerDown(Vec2 screen) {
    GameObject* hit = HitTest(screen);
    Button* button = hit ? ButtonOf(hit) : nullptr;
    state_->pressed = button ? &button->Object() : nullptr;
    if (button)
        button->SetHeld(true);
}

void UiInput::PointerMove(Vec2) {}

void UiInput::PointerUp(Vec2 screen) {
    GameObject* pressed = state_->pressed;
    // Cleared before Click runs the button's action, so PointerHeld and IsBusy are already false
    // inside it.
    state_->pressed = nullptr;
    if (!pressed)
        return;
    Button* button = pressed->GetComponent<Button>();
    if (!button)
        return;
    button->SetHeld(false);
    GameObject* hit = HitTest(screen);
    // ButtonOf gives null for a button that stopped being interactable during the press, so such a
    // release does not click.
    if (hit && ButtonOf(hit) == button)
        button->Click();
}

void UiInput::KeyDown(Key key, bool) {
    if (key == Key::Escape && state_->back)
        state_->back();
}

void UiInput::TextTyped(const std::string&) {}
void UiInput::Paste(const std::string&) {}
void UiInput::SetBackAction(std::function<void()> action) {
    state_->back = std::move(action);
}
GameObject* UiInput::Focused() const {
    return nullptr;
}
bool UiInput::WantsTextInput() const {
    return false;
}
bool UiInput::PointerHeld() const {
    return state_->pressed != nullptr;
}
void UiInput::Update(const FrameClock&) {}

void UiInput::OnObjectsDestroying() {
    if (state_->pressed && state_->pressed->IsDestroying())
        state_->pressed = nullptr;
}

bool UiInput::IsBusy() const {
    return PointerHeld();
}

}  // namespace engine

#endif
