/*
 * Implements the object tree: ownership, activation, component callbacks and layout. A parent owns
 * its children and components, while the runtime keeps a table of objects by id and is told when
 * the structure or the picture changes. Activation runs in two passes: first the cached flags of
 * the subtree are refreshed, then the components are notified. Layout is lazy: setters only mark a
 * subtree stale, and the next read recomputes it from the parent downwards.
 */
#include "engine/core/object.h"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.h"

namespace engine {

Runtime& Component::GetRuntime() const {
    return owner_->GetRuntime();
}

void Component::NoteVisualChange() const {
    // There is no owner until Attach sets it, so setters called earlier, such as from a
    // constructor, are harmless.
    if (owner_)
        owner_->GetRuntime().NoteVisualChange();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    NoteVisualChange();
    // Under an inactive object only the flag changes; NotifyActiveChanged reads it when the object
    // becomes active.
    if (!owner_->ActiveInHierarchy())
        return;
    if (enabled) {
        if (!started_)
            GetRuntime().startsPending_ = true;
        OnEnable();
    } else {
        OnDisable();
    }
}

RoutineId Component::StartRoutine(Routine routine) {
    // The routine is owned by the object, not by this component, so StopAllRoutines also ends
    // those that sibling components started.
    return GetRuntime().Routines().Start(owner_, std::move(routine));
}

void Component::StopRoutine(RoutineId id) {
    GetRuntime().Routines().Stop(id);
}

void Component::StopAllRoutines() {
    GetRuntime().Routines().StopAllOwnedBy(owner_);
}

GameObject::GameObject(Runtime& runtime, std::string name)
    : runtime_(runtime), name_(std::move(name)), id_(runtime.NextObjectId()) {
    runtime_.objects_[id_] = this;
}

GameObject::~GameObject() {
    // Children first, then components, so a component never outlives the objects it manages.
    children_.clear();
    components_.clear();
    // The id stays registered until the children and components are gone.
    runtime_.objects_.erase(id_);
}

// Changes flags only and calls no component, so that callbacks which run later see the whole
// subtree in its new state.
void GameObject::RefreshActiveInHierarchy(bool parentActive) {
    const bool now = parentActive && active_;
    // Descendants already agree with an unchanged value.
    if (now == activeInHierarchy_)
        return;
    activeInHierarchy_ = now;
    for (auto& child : children_)
        child->RefreshActiveInHierarchy(now);
}

void GameObject::SetActive(bool active) {
    if (active_ == active)
        return;
    // An object without a parent counts as having an active one.
    const bool parentActive = !parent_ || parent_->ActiveInHierarchy();
    active_ = active;
    RefreshActiveInHierarchy(parentActive);
    runtime_.NoteVisualChange();
    // Under an inactive parent the object was and stays inactive in the hierarchy, so its
    // components have nothing to hear.
    if (parentActive)
        NotifyActiveChanged(active);
}

void GameObject::NotifyActiveChanged(bool nowActive) {
    for (auto& c : components_) {
        if (!c->enabled_)
            continue;
        if (nowActive) {
            if (!c->started_)
                runtime_.startsPending_ = true;
            c->OnEnable();
        } else {
            c->OnDisable();
        }
    }
    for (auto& child : children_) {
        // A child that is switched off itself is inactive before and after, and so is everything
        // below it.
        if (child->active_)
            child->NotifyActiveChanged(nowActive);
    }
}

void GameObject::Destroy() {
    runtime_.QueueDestroy(this);
}

// Goes down one name at a time, taking the first sibling that matches and is not being destroyed.
// An empty path returns this object.
GameObject* GameObject::FindChild(std::string_view path) const {
    const GameObject* current = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Skips empty names, so "/Tray//Slot0" finds the same object as "Tray/Slot0".
        if (segment.empty())
            continue;
        const GameObject* next = nullptr;
        for (const auto& child : current->children_) {
            if (!child->destroying_ && child->name_ == segment) {
                next = child.get();
                break;
            }
        }
        if (!next)
            return nullptr;
        current = next;
    }
    return const_cast<GameObject*>(current);
}

std::string GameObject::Path() const {
    std::vector<const GameObject*> chain;
    // Stops before the topmost object, whose name is left out: for root, Tray, Slot0 the result is
    // "Tray/Slot0", and for the root itself it is empty.
    for (const GameObject* o = this; o && o->parent_; o = o->parent_)
        chain.push_back(o);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty())
            path += '/';
        path += (*it)->name_;
    }
    return path;
}

GameObject* GameObject::CreateChild(std::string name) {
    auto child = std::make_unique<GameObject>(runtime_, std::move(name));
    GameObject* raw = child.get();
    AdoptChild(std::move(child));
    return raw;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    // The owner and the list entry must be in place before Awake, which may use its object or look
    // up components on it.
    raw->owner_ = this;
    components_.push_back(std::move(component));
    runtime_.NoteStructureChange();
    raw->Awake();
    // Tested after Awake, which may have disabled the component or deactivated the object.
    if (raw->enabled_ && ActiveInHierarchy()) {
        runtime_.startsPending_ = true;
        raw->OnEnable();
    }
}

std::unique_ptr<GameObject> GameObject::DetachFromParent() {
    if (!parent_)
        return nullptr;
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [this](const auto& p) { return p.get() == this; });
    // Takes ownership out of the list before the slot is erased; otherwise erasing would destroy
    // this object.
    std::unique_ptr<GameObject> self = std::move(*it);
    siblings.erase(it);
    parent_ = nullptr;
    InvalidateLayout();
    // Now parentless, the object counts as being under an active parent. No callbacks run here;
    // SetParent sends them once the move is complete.
    RefreshActiveInHierarchy(true);
    runtime_.NoteStructureChange();
    return self;
}

void GameObject::AdoptChild(std::unique_ptr<GameObject> child) {
    child->parent_ = this;
    child->InvalidateLayout();
    // Objects start out flagged as active, so a child created under an inactive parent is
    // corrected here.
    child->RefreshActiveInHierarchy(activeInHierarchy_);
    children_.push_back(std::move(child));
    runtime_.NoteStructureChange();
}

void GameObject::SetParent(GameObject* parent, bool keepWorld) {
    // A null parent is ignored, and the current parent just moves the object to the end of its
    // siblings.
    if (!parent || parent == parent_) {
        if (parent == parent_ && parent)
            SetAsLastSibling();
        return;
    }
    // Refuse to put an object under its own descendant.
    for (const GameObject* p = parent; p; p = p->parent_) {
        if (p == this)
            return;
    }
    // Must be read before the move, after which the layout is computed against the new parent.
    const bool wasActive = ActiveInHierarchy();
    const Affine world = LocalToWorld();
    const Vec2 size = Size();

    std::unique_ptr<GameObject> self = DetachFromParent();
    parent->AdoptChild(std::move(self));

    if (keepWorld) {
        // Solves parentWorld * local = world for the local transform that keeps the object in
        // place.
        const Affine local = parent->LocalToWorld().Inverse() * world;
        const float sx = local.ScaleX();
        const float det = local.a * local.d - local.b * local.c;
        // ScaleX is never negative, so a mirrored object gets its sign through the y scale: with a
        // = 2, d = -3 and no rotation, det is -6 and the scale becomes (2, -3).
        SetLocalScale({sx, sx != 0.0f ? det / sx : 0.0f});
        SetLocalRotation(local.RotationDegrees());
        SetLocalPosition({local.tx, local.ty});
        // With stretched anchors the size depends on the parent, so sizeDelta has to be worked out
        // again.
        SetSize(size);
    }
    const bool nowActive = ActiveInHierarchy();
    // Detaching may have switched the flags on for a moment; the components hear only of the net
    // change.
    if (wasActive != nowActive && active_)
        NotifyActiveChanged(nowActive);
}

int GameObject::SiblingIndex() const {
    if (!parent_)
        return 0;
    const auto& siblings = parent_->children_;
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this)
            return int(i);
    }
    return 0;
}

void GameObject::SetSiblingIndex(int index) {
    if (!parent_)
        return;
    auto& siblings = parent_->children_;
    const int from = SiblingIndex();
    // The list holds at least this object, so the upper bound is never below 0.
    const int to = std::clamp(index, 0, int(siblings.size()) - 1);
    if (from == to)
        return;
    std::unique_ptr<GameObject> self = std::move(siblings[size_t(from)]);
    siblings.erase(siblings.begin() + from);
    // The index is the final position, counted after the removal: moving A to 2 in A B C D leaves
    // B C D, then B C A D.
    siblings.insert(siblings.begin() + to, std::move(self));
    runtime_.NoteStructureChange();
}

void GameObject::SetAsLastSibling() {
    if (parent_)
        SetSiblingIndex(int(parent_->children_.size()) - 1);
}

void GameObject::InvalidateLayout() {
    if (!layoutValid_)
        return;
    layoutValid_ = false;
    for (auto& child : children_)
        child->InvalidateLayout();
}

namespace {
// The point in the parent's space from which anchoredPosition is measured. With anchors 0 and 1
// and pivot 0.5, it is the middle of the parent; when both anchors coincide, the pivot has no
// effect.
Vec2 AnchorReference(const RectTransform& r, const Rect& parentRect) {
    const Vec2 anchor = r.anchorMin + Scale(r.anchorMax - r.anchorMin, r.pivot);
    return parentRect.Min() + Scale(anchor, parentRect.Size());
}
}  // namespace

void GameObject::UpdateLayout() const {
    Rect parentRect{};
    if (parent_) {
        // Brings the ancestors up to date first, so a valid object never sits below a stale one;
        // InvalidateLayout relies on this to stop early.
        parent_->EnsureLayout();
        parentRect = parent_->localRect_;
    }
    const Vec2 span = Scale(rect_.anchorMax - rect_.anchorMin, parentRect.Size());
    // In a parent 200 wide, anchors 0.25 and 0.75 span 100, and a sizeDelta of 20 makes the width
    // 120.
    const Vec2 size = span + rect_.sizeDelta;
    // The pivot is the local origin: width 120 with pivot 0.5 runs from -60 to 60.
    localRect_ = {-rect_.pivot.x * size.x, -rect_.pivot.y * size.y, size.x, size.y};
    const Vec2 position = AnchorReference(rect_, parentRect) + rect_.anchoredPosition;
    localToParent_ = Affine::Trs(position, rect_.localRotation, rect_.localScale);
    localToWorld_ = parent_ ? parent_->localToWorld_ * localToParent_ : localToParent_;
    layoutValid_ = true;
}

void GameObject::LayoutChanged() {
    InvalidateLayout();
    runtime_.NoteVisualChange();
}

void GameObject::SetRect(const RectTransform& r) {
    // An unchanged layout keeps the caches valid and does not report a new picture.
    if (r == rect_)
        return;
    rect_ = r;
    LayoutChanged();
}

namespace {
// Sets one field of the layout; true when it changed.
template <typename T>
bool Assign(T& field, const T& value) {
    if (field == value)
        return false;
    field = value;
    return true;
}
}  // namespace

void GameObject::SetAnchors(Vec2 anchorMin, Vec2 anchorMax) {
    const bool changed = Assign(rect_.anchorMin, anchorMin);
    // Assign stands before the test of changed, so that the second anchor is stored even when the
    // first already differed.
    if (Assign(rect_.anchorMax, anchorMax) || changed)
        LayoutChanged();
}

void GameObject::SetPivot(Vec2 pivot) {
    if (Assign(rect_.pivot, pivot))
        LayoutChanged();
}

void GameObject::SetAnchoredPosition(Vec2 position) {
    if (Assign(rect_.anchoredPosition, position))
        LayoutChanged();
}

void GameObject::SetSizeDelta(Vec2 sizeDelta) {
    if (Assign(rect_.sizeDelta, sizeDelta))
        LayoutChanged();
}

void GameObject::SetLocalScale(Vec2 scale) {
    if (Assign(rect_.localScale, scale))
        LayoutChanged();
}

void GameObject::SetLocalRotation(float degrees) {
    if (Assign(rect_.localRotation, degrees))
        LayoutChanged();
}

Rect GameObject::ParentRect() const {
    return parent_ ? parent_->LocalRect() : Rect{};
}

Rect GameObject::LocalRect() const {
    EnsureLayout();
    return localRect_;
}

void GameObject::SetSize(Vec2 size) {
    const Rect pr = ParentRect();
    // Reverses the sum in UpdateLayout: for a width of 120 where the anchors span 100, sizeDelta
    // becomes 20.
    SetSizeDelta(size - Scale(rect_.anchorMax - rect_.anchorMin, pr.Size()));
}

Vec2 GameObject::LocalPosition() const {
    const Affine& m = LocalToParent();
    return {m.tx, m.ty};
}

void GameObject::SetLocalPosition(Vec2 position) {
    // Takes off the anchor reference that UpdateLayout adds, so LocalPosition then returns this
    // position up to rounding.
    SetAnchoredPosition(position - AnchorReference(rect_, ParentRect()));
}

Vec2 GameObject::OffsetMin() const {
    // With position 10, sizeDelta 40 and pivot 0.5, the lower offset is -10 and the upper one is
    // 30.
    return rect_.anchoredPosition - Scale(rect_.sizeDelta, rect_.pivot);
}

Vec2 GameObject::OffsetMax() const {
    return rect_.anchoredPosition + Scale(rect_.sizeDelta, Vec2{1, 1} - rect_.pivot);
}

void GameObject::SetOffsets(Vec2 offsetMin, Vec2 offsetMax) {
    RectTransform r = rect_;
    r.sizeDelta = offsetMax - offsetMin;
    // Needs the new sizeDelta from the line above. Offsets -10 and 30 with pivot 0.5 give a
    // sizeDelta of 40 and a position of -10 + 20 = 10.
    r.anchoredPosition = offsetMin + Scale(r.sizeDelta, r.pivot);
    SetRect(r);
}

void GameObject::StretchToParent() {
    // Starts from a copy, so pivot, scale and rotation are kept, and SetRect invalidates the
    // layout just once.
    RectTransform r = rect_;
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.sizeDelta = {0, 0};
    r.anchoredPosition = {0, 0};
    SetRect(r);
}

const Affine& GameObject::LocalToParent() const {
    EnsureLayout();
    return localToParent_;
}

const Affine& GameObject::LocalToWorld() const {
    EnsureLayout();
    return localToWorld_;
}

void GameObject::SetWorldPosition(Vec2 world) {
    SetLocalPosition(parent_ ? parent_->LocalToWorld().Inverse().Apply(world) : world);
}

Rect GameObject::WorldRect() const {
    const Affine m = LocalToWorld();
    const Rect r = LocalRect();
    // Rotation or a negative scale can make any corner the outermost, so all four are compared: a
    // 10 by 10 square turned by 45 degrees gives a box about 14.1 wide.
    const Vec2 corners[4] = {m.Apply(r.Min()), m.Apply({r.x + r.width, r.y}),
                             m.Apply({r.x, r.y + r.height}), m.Apply(r.Max())};
    Vec2 lo = corners[0], hi = corners[0];
    for (const Vec2& c : corners) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

}  // namespace engine
