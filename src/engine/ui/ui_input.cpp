/*
 * Routes pointer, key and text input to widgets and keeps the keyboard focus with its ring. A
 * press remembers both the widget under the pointer and a drag surface around it, and enough
 * movement hands the gesture from the first to the second. Keys go to the focused widget first and
 * move the focus only if it declines them. State holds raw pointers, so OnObjectsDestroying has to
 * run while the objects still exist, and Update releases widgets that were merely hidden or
 * disabled.
 */
#include "engine/ui/ui_input.h"

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/focus_group.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_tree.h"
#include "engine/ui/widget.h"

namespace engine {
namespace {

constexpr float kDragThresholdUnits = 14.0f;
constexpr float kRingPadUnits = 12.0f;
// A dark line inside a light halo, so the ring shows on light and dark backgrounds alike.
constexpr float kRingHaloUnits = 16.0f;
constexpr float kRingLineUnits = 8.0f;
// Half of what the halo is wider than the line: (16 - 8) / 2 = 4.
constexpr float kRingInsetUnits = 4.0f;
constexpr float kRingRadiusUnits = 30.0f;
constexpr Color kRingHalo = Color::Hex(0xffffff, 0.95f);
constexpr Color kRingLine = Color::Hex(0x2d5bff);

// Accepts null, so callers can pass an empty slot directly. The widget must still exist in memory,
// since its object is asked whether it is being destroyed.
bool Usable(const Widget* w) {
    return w && !w->Object().IsDestroying() && w->Object().ActiveInHierarchy() && w->Enabled();
}

// Looks at the object's own components in order and takes the first match; children are not
// searched.
Widget* FocusableOn(GameObject* object) {
    if (!object)
        return nullptr;
    for (size_t i = 0; i < object->ComponentCount(); ++i) {
        auto* w = dynamic_cast<Widget*>(object->ComponentAt(i));
        if (w && w->Enabled() && w->Focusable())
            return w;
    }
    return nullptr;
}

// The nearest ancestor marked as a focus group.
GameObject* GroupOf(GameObject* object) {
    for (GameObject* o = object ? object->Parent() : nullptr; o; o = o->Parent()) {
        if (const auto* g = o->GetComponent<FocusGroup>(); g && g->Enabled())
            return o;
    }
    return nullptr;
}

}  // namespace

struct UiInput::State {
    bool pointerDown = false;
    bool dragging = false;
    Vec2 pressStart{};
    // While a press is undecided, both press and drag may be set. Once dragging is true, press is
    // null and drag is set.
    Widget* press = nullptr;
    Widget* drag = nullptr;
    Widget* focus = nullptr;
    // The focus's group and where the focus last was on screen, while it was in the group.
    GameObject* group = nullptr;
    Vec2 lastCentre{};
    GameObject* defaultFocus = nullptr;
    // Set by keys and cleared by a pointer press, so the ring shows during keyboard use.
    bool ringWanted = false;
    GameObject* ring = nullptr;
    std::function<void()> backAction;
    // The scene in which backAction was bound; Update drops the action once the current name
    // differs.
    std::string backScene;
    std::function<void()> pressSound;
    // Scratch list that MoveFocus and KeepFocusInGroup refill before reading. NearestInDirection
    // relies on the caller having filled it, and its pointers may be stale between calls.
    mutable std::vector<Widget*> candidates;
};

UiInput::UiInput(Runtime& runtime) : runtime_(runtime), state_(std::make_unique<State>()) {}

UiInput::~UiInput() = default;

float UiInput::DragThreshold() const {
    // Converts layout units to screen units: on a screen half the reference width, 14 units become
    // 7.
    return kDragThresholdUnits * runtime_.ScreenSize().x / Canvas::kReferenceWidth;
}

GameObject* UiInput::RaycastTarget(Vec2 screen) const {
    return ui_tree::Raycast(runtime_, screen, nullptr);
}

GameObject* UiInput::TopModal() const {
    return ui_tree::TopModal(runtime_);
}

// Climbs from the hit object towards the root, looking for the widget that takes the press and for
// the nearest drag surface. The parentless root itself is not examined.
Widget* UiInput::PressWidgetAt(Vec2 screen, Widget** dragSurface) const {
    GameObject* modal = ui_tree::TopModal(runtime_);
    GameObject* hit = ui_tree::Raycast(runtime_, screen, modal);
    Widget* press = nullptr;
    Widget* drag = nullptr;
    bool blocked = false;
    for (GameObject* o = hit; o && o->Parent(); o = o->Parent()) {
        for (size_t i = 0; i < o->ComponentCount(); ++i) {
            auto* w = dynamic_cast<Widget*>(o->ComponentAt(i));
            if (!w || !w->Enabled())
                continue;
            if (!press && !blocked) {
                // The nearest widget decides: a disabled one swallows the press.
                if (w->AcceptsPointer()) {
                    press = w;
                } else {
                    blocked = true;
                }
            }
            // Searched even when the press is blocked, so a drag that starts on a disabled button
            // can still scroll the view around it.
            if (!drag && w->IsDragSurface())
                drag = w;
        }
        // The climb ends at the modal, so widgets behind it get nothing. It also ends at a widget
        // that keeps its drag, such as a slider, which needs no surface.
        if (drag || (press && press->KeepsDrag()) || o == modal)
            break;
    }
    if (dragSurface)
        *dragSurface = press && press->KeepsDrag() ? nullptr : drag;
    return press;
}

// Falls back from the press widget to the plain hit and then to the modal, so the result is not
// null while a modal is open.
GameObject* UiInput::HitTest(Vec2 screen) const {
    if (Widget* w = PressWidgetAt(screen, nullptr))
        return &w->Object();
    GameObject* modal = ui_tree::TopModal(runtime_);
    if (GameObject* hit = ui_tree::Raycast(runtime_, screen, modal))
        return hit;
    return modal;
}

void UiInput::PointerDown(Vec2 screen) {
    State& s = *state_;
    // A second press during a held one is ignored, so the first gesture keeps its widgets.
    if (s.pointerDown)
        return;
    s.pointerDown = true;
    s.dragging = false;
    s.pressStart = screen;
    s.ringWanted = false;
    Widget* drag = nullptr;
    Widget* press = PressWidgetAt(screen, &drag);
    s.press = press;
    s.drag = drag;
    // Focus moves before the widget hears of the press, and pressing something that cannot take
    // focus clears it.
    SetFocusWidget(press && press->Focusable() ? press : nullptr);
    // When the surface itself is pressed, there is no other widget to choose, so dragging starts
    // without waiting for the threshold.
    if (press && press == drag) {
        s.dragging = true;
        s.press = nullptr;
        drag->PointerDown(screen);
    } else if (press) {
        press->PointerDown(screen);
    }
}

void UiInput::PointerMove(Vec2 screen) {
    State& s = *state_;
    if (!s.pointerDown)
        return;
    if (s.dragging) {
        if (Usable(s.drag))
            s.drag->PointerDrag(screen, true);
        return;
    }
    if (Usable(s.drag) && (screen - s.pressStart).Length() > DragThreshold()) {
        // A drag inside a scroll view scrolls it; the button under the finger lets go.
        if (Usable(s.press))
            s.press->PointerCancel();
        s.press = nullptr;
        s.dragging = true;
        // The surface first gets the original press point and then the current one, so the
        // distance covered before the threshold is not lost.
        s.drag->PointerDown(s.pressStart);
        s.drag->PointerDrag(screen, true);
        return;
    }
    // Hit-tested again on each move, so the widget learns whether the pointer is still over it;
    // Toggle sets its pressed look from this.
    if (Usable(s.press))
        s.press->PointerDrag(screen, PressWidgetAt(screen, nullptr) == s.press);
}

void UiInput::PointerUp(Vec2 screen) {
    State& s = *state_;
    if (!s.pointerDown)
        return;
    Widget* press = s.press;
    Widget* drag = s.drag;
    const bool dragging = s.dragging;
    // The gesture is cleared before the widget is called, so a handler that asks PointerHeld or
    // sends new input finds it finished.
    s.pointerDown = false;
    s.dragging = false;
    s.press = nullptr;
    s.drag = nullptr;
    if (dragging) {
        if (Usable(drag))
            drag->PointerUp(screen, true);
    } else if (Usable(press)) {
        press->PointerUp(screen, PressWidgetAt(screen, nullptr) == press);
    }
}

bool UiInput::PointerHeld() const {
    return state_->pointerDown;
}

GameObject* UiInput::Focused() const {
    return state_->focus ? &state_->focus->Object() : nullptr;
}

void UiInput::SetFocus(GameObject* object) {
    SetFocusWidget(FocusableOn(object));
}

void UiInput::SetFocusWidget(Widget* widget) {
    State& s = *state_;
    if (widget == s.focus)
        return;
    Widget* old = s.focus;
    // Stored before the callbacks, so Focused() already gives the new object when the old widget
    // hears that it lost focus.
    s.focus = widget;
    if (old) {
        old->focused_ = false;
        // A widget being destroyed loses its flag but gets no callback.
        if (!old->Object().IsDestroying())
            old->FocusChanged(false);
    }
    s.group = widget ? GroupOf(&widget->Object()) : nullptr;
    if (widget) {
        s.lastCentre = widget->Object().WorldRect().Center();
        widget->focused_ = true;
        widget->FocusChanged(true);
    }
}

void UiInput::SetDefaultFocus(GameObject* object) {
    state_->defaultFocus = object;
}

// When the focused widget is hidden, disabled or moved out of its group, passes the focus to the
// closest remaining widget of that group. Without a group it does nothing and leaves clearing to
// DropStaleFocus.
void UiInput::KeepFocusInGroup() {
    State& s = *state_;
    if (!s.focus || !s.group)
        return;
    const bool inGroup = ui_tree::IsUnder(&s.focus->Object(), s.group);
    if (inGroup && Usable(s.focus) && s.focus->Focusable()) {
        // Recorded only while the focus is valid, so the search below starts from its last good
        // place.
        s.lastCentre = s.focus->Object().WorldRect().Center();
        return;
    }
    s.candidates.clear();
    ui_tree::CollectFocusable(runtime_, s.group, s.candidates);
    Widget* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (Widget* w : s.candidates) {
        if (w == s.focus)
            continue;
        // Squared distances order the same way as real ones and need no square root.
        const float d = (w->Object().WorldRect().Center() - s.lastCentre).SqrLength();
        if (d < bestDistance) {
            bestDistance = d;
            best = w;
        }
    }
    // SetFocusWidget picks the nearest group above the new widget, which may be one nested inside
    // this group. Putting the saved group back keeps later moves within the outer one.
    GameObject* group = s.group;
    SetFocusWidget(best);
    if (!best)
        s.group = nullptr;
    else
        s.group = group;
}

void UiInput::DropStaleFocus(bool checkModal) {
    State& s = *state_;
    // Runs before the checks below, so the focus can pass to a neighbour before it would be
    // cleared.
    KeepFocusInGroup();
    if (s.focus && (!Usable(s.focus) || !s.focus->Focusable()))
        SetFocusWidget(nullptr);
    // Only KeyDown asks for this check, so focus behind a newly opened modal survives frame
    // updates and is dropped at the next key.
    if (s.focus && checkModal) {
        GameObject* modal = ui_tree::TopModal(runtime_);
        if (modal && !ui_tree::IsUnder(&s.focus->Object(), modal))
            SetFocusWidget(nullptr);
    }
}

void UiInput::MoveFocus(Key key, bool shift) {
    State& s = *state_;
    s.candidates.clear();
    ui_tree::CollectFocusable(runtime_, ui_tree::TopModal(runtime_), s.candidates);
    const auto& list = s.candidates;
    if (list.empty())
        return;
    // The list size stands for "not found", as no valid index reaches it.
    size_t current = list.size();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == s.focus)
            current = i;
    }
    // With nothing focused, the default focus is taken if it is among the candidates, which
    // excludes one behind a modal. Shift+Tab skips it and starts from the end of the list.
    if (current == list.size() && !(key == Key::Tab && shift)) {
        Widget* first = FocusableOn(s.defaultFocus);
        for (Widget* w : list) {
            if (w == first) {
                SetFocusWidget(w);
                return;
            }
        }
    }
    if (key == Key::Tab) {
        const size_t n = list.size();
        size_t next;
        if (current == n) {
            next = shift ? n - 1 : 0;
        } else {
            // Adding n before subtracting keeps the unsigned index from wrapping: from 0 of 5,
            // backwards gives (0 + 5 - 1) % 5 = 4.
            next = shift ? (current + n - 1) % n : (current + 1) % n;
        }
        SetFocusWidget(list[next]);
        return;
    }
    if (current == list.size()) {
        SetFocusWidget(list.front());
        return;
    }
    // World y grows upwards, so Up is +1. Down is the remaining case.
    const Vec2 dir = key == Key::Left    ? Vec2{-1, 0}
                     : key == Key::Right ? Vec2{1, 0}
                     : key == Key::Up    ? Vec2{0, 1}
                                         : Vec2{0, -1};
    const Vec2 from = s.focus->Object().WorldRect().Center();
    // Within the focus's group first, then anywhere.
    Widget* best = s.group ? NearestInDirection(from, dir, s.group) : nullptr;
    if (!best)
        best = NearestInDirection(from, dir, nullptr);
    if (best)
        SetFocusWidget(best);
}

// Scores each candidate by its distance along the arrow plus twice its sideways offset. Going
// right, an offset of (100, 10) scores 120 and beats (80, 40) at 160, although the latter is
// nearer. Ties keep the earlier candidate.
Widget* UiInput::NearestInDirection(Vec2 from, Vec2 dir, const GameObject* within) const {
    const State& s = *state_;
    Widget* best = nullptr;
    Widget* bestWide = nullptr;
    float bestScore = std::numeric_limits<float>::infinity();
    float bestWideScore = bestScore;
    for (Widget* w : s.candidates) {
        if (w == s.focus || (within && !ui_tree::IsUnder(&w->Object(), within)))
            continue;
        const Vec2 d = w->Object().WorldRect().Center() - from;
        const float along = d.x * dir.x + d.y * dir.y;
        // Leaves out widgets behind, level with or practically on top of the starting point.
        if (along <= 1.0f)
            continue;
        const float across = std::fabs(d.x * dir.y - d.y * dir.x);
        // Straight ahead beats nearer but off to the side.
        const float score = along + 2.0f * across;
        // Inside a 45-degree cone each side of the arrow; wider only when nothing is inside.
        if (across <= along) {
            if (score < bestScore) {
                bestScore = score;
                best = w;
            }
        } else if (!within && score < bestWideScore) {
            // Wide matches count only in the search without a group, so a widget straight ahead
            // outside the group beats a skewed one inside it.
            bestWideScore = score;
            bestWide = w;
        }
    }
    return best ? best : bestWide;
}

void UiInput::KeyDown(Key key, bool shift) {
    State& s = *state_;
    DropStaleFocus(true);
    // Escape stops here even without a back action, so the focused widget does not receive it.
    if (key == Key::Escape) {
        if (s.backAction) {
            // The action may replace itself (a popup closing binds the screen's own back).
            const auto action = s.backAction;
            action();
        }
        return;
    }
    // The widget is asked before navigation, which lets a slider use Left and Right for its value
    // while Up and Down still move the focus.
    if (s.focus && s.focus->KeyDown(key, shift)) {
        // Typing into a text widget does not bring up the ring.
        if (!s.focus->WantsText())
            s.ringWanted = true;
        return;
    }
    switch (key) {
        case Key::Tab:
        case Key::Left:
        case Key::Right:
        case Key::Up:
        case Key::Down:
            s.ringWanted = true;
            MoveFocus(key, shift);
            break;
        case Key::Enter:
        case Key::Space:
            if (s.focus) {
                s.ringWanted = true;
                // The object is kept in a reference because a press may change s.focus while the
                // loop is still running.
                GameObject& o = s.focus->Object();
                for (size_t i = 0; i < o.ComponentCount(); ++i) {
                    Component* c = o.ComponentAt(i);
                    // The first component that accepts the press ends the loop, so one key
                    // triggers one action.
                    if (c->Enabled() && c->TryPress())
                        break;
                }
                // The press may have hidden or disabled its own widget, so the focus moves on
                // before the ring is placed.
                KeepFocusInGroup();
            }
            break;
        default:
            break;
    }
    UpdateRing();
}

void UiInput::TextTyped(const std::string& utf8) {
    DropStaleFocus(false);
    if (state_->focus && state_->focus->WantsText())
        state_->focus->InsertText(utf8);
}

void UiInput::Paste(const std::string& utf8) {
    TextTyped(utf8);
}

bool UiInput::WantsTextInput() const {
    const Widget* f = state_->focus;
    return Usable(f) && f->WantsText();
}

void UiInput::SetBackAction(std::function<void()> action) {
    state_->backAction = std::move(action);
    state_->backScene = runtime_.CurrentSceneName();
}

void UiInput::SetDefaultPressSound(std::function<void()> sound) {
    state_->pressSound = std::move(sound);
}

void UiInput::PlayDefaultPressSound() const {
    if (state_->pressSound)
        state_->pressSound();
}

GameObject* UiInput::FocusRing() const {
    return state_->ring;
}

bool UiInput::FocusRingVisible() const {
    return state_->ring && state_->ring->ActiveInHierarchy();
}

void UiInput::UpdateRing() {
    State& s = *state_;
    // Usable also rejects a missing focus, so s.focus can be read freely once this holds.
    const bool show = s.ringWanted && Usable(s.focus);
    if (!show) {
        if (s.ring && s.ring->ActiveSelf())
            s.ring->SetActive(false);
        return;
    }
    const float unit = runtime_.ScreenSize().x / Canvas::kReferenceWidth;
    if (!s.ring) {
        s.ring = runtime_.SurvivorRoot()->CreateChild("UiFocusRing");
        // With anchor and pivot in the corner, the ring is placed by its minimum corner, matching
        // box.Min() below.
        s.ring->SetAnchor({0, 0});
        s.ring->SetPivot({0, 0});
        ShapeStyle halo;
        halo.cornerRadius = kRingRadiusUnits * unit;
        halo.top = halo.bottom = Color::Clear();
        halo.borderWidth = kRingHaloUnits * unit;
        halo.border = kRingHalo;
        // The ring lies over the focused widget and must not become the raycast target in its
        // place.
        s.ring->AddComponent<Image>(Sprite::Shape(halo))->raycastTarget = false;
        GameObject* line = s.ring->CreateChild("Line");
        line->StretchToParent();
        const float inset = kRingInsetUnits * unit;
        line->SetOffsets({inset, inset}, {-inset, -inset});
        ShapeStyle style = halo;
        // Reducing the radius by the inset keeps both corner curves concentric: 30 - 4 = 26 units.
        style.cornerRadius = halo.cornerRadius - inset;
        style.borderWidth = kRingLineUnits * unit;
        style.border = kRingLine;
        line->AddComponent<Image>(Sprite::Shape(style))->raycastTarget = false;
    }
    if (!s.ring->ActiveSelf())
        s.ring->SetActive(true);
    // Drawn over everything, survivors included.
    if (s.ring->SiblingIndex() != int(runtime_.SurvivorRoot()->ChildCount()) - 1) {
        s.ring->SetAsLastSibling();
    }
    const Rect box = s.focus->Object().WorldRect();
    const float pad = kRingPadUnits * unit;
    s.ring->SetAnchoredPosition(box.Min() - Vec2{pad, pad});
    // The padding counts twice, once for each side: at unit 1, a box 100 wide gets a ring 124
    // wide, starting 12 before it.
    s.ring->SetSizeDelta(box.Size() + Vec2{2 * pad, 2 * pad});
}

void UiInput::Update(const FrameClock&) {
    State& s = *state_;
    if (s.backAction && runtime_.CurrentSceneName() != s.backScene)
        s.backAction = nullptr;
    if (s.pointerDown) {
        // A widget hidden mid-press lets go of it.
        if (s.press && !Usable(s.press)) {
            // Cancelled while the object still exists, so a hidden widget does not keep its
            // pressed look when it is shown again.
            if (!s.press->Object().IsDestroying())
                s.press->PointerCancel();
            s.press = nullptr;
        }
        if (s.drag && !Usable(s.drag)) {
            // The surface hears of the press only once dragging begins, so before that there is
            // nothing to cancel.
            if (s.dragging && !s.drag->Object().IsDestroying())
                s.drag->PointerCancel();
            s.drag = nullptr;
            s.dragging = false;
        }
    }
    DropStaleFocus(false);
    UpdateRing();
}

// Forgets pointers to objects being destroyed, without calling PointerCancel or FocusChanged on
// them.
void UiInput::OnObjectsDestroying() {
    State& s = *state_;
    if (s.press && s.press->Object().IsDestroying())
        s.press = nullptr;
    if (s.drag && s.drag->Object().IsDestroying()) {
        s.drag = nullptr;
        s.dragging = false;
    }
    if (s.focus && s.focus->Object().IsDestroying()) {
        s.focus->focused_ = false;
        s.focus = nullptr;
    }
    if (s.ring && s.ring->IsDestroying())
        s.ring = nullptr;
    if (s.group && s.group->IsDestroying())
        s.group = nullptr;
    if (s.defaultFocus && s.defaultFocus->IsDestroying())
        s.defaultFocus = nullptr;
    // Every top-level scene object going at once is a scene change, even to the same scene.
    GameObject* scene = runtime_.SceneRoot();
    // An empty scene does not count as a change, so the back action stays; one surviving child is
    // also enough to keep it.
    bool allGoing = scene->ChildCount() > 0;
    for (size_t i = 0; i < scene->ChildCount() && allGoing; ++i) {
        allGoing = scene->Child(i)->IsDestroying();
    }
    if (allGoing)
        s.backAction = nullptr;
}

bool UiInput::IsBusy() const {
    return false;
}

}  // namespace engine
