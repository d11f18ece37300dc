#include "engine/core/object.h"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.h"

namespace engine {

Runtime& Component::GetRuntime() const {
    return owner_->GetRuntime();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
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
    runtime_.objects_.erase(id_);
}

bool GameObject::ActiveInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_) {
        if (!o->active_)
            return false;
    }
    return true;
}

void GameObject::SetActive(bool active) {
    if (active_ == active)
        return;
    const bool parentActive = !parent_ || parent_->ActiveInHierarchy();
    active_ = active;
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
        if (child->active_)
            child->NotifyActiveChanged(nowActive);
    }
}

void GameObject::Destroy() {
    runtime_.QueueDestroy(this);
}

GameObject* GameObject::FindChild(std::string_view path) const {
    const GameObject* current = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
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
    raw->owner_ = this;
    components_.push_back(std::move(component));
    raw->Awake();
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
    std::unique_ptr<GameObject> self = std::move(*it);
    siblings.erase(it);
    parent_ = nullptr;
    return self;
}

void GameObject::AdoptChild(std::unique_ptr<GameObject> child) {
    child->parent_ = this;
    children_.push_back(std::move(child));
}

void GameObject::SetParent(GameObject* parent, bool keepWorld) {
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
    const bool wasActive = ActiveInHierarchy();
    const Affine world = LocalToWorld();
    const Vec2 size = Size();

    std::unique_ptr<GameObject> self = DetachFromParent();
    parent->AdoptChild(std::move(self));

    if (keepWorld) {
        const Affine local = parent->LocalToWorld().Inverse() * world;
        const float sx = local.ScaleX();
        const float det = local.a * local.d - local.b * local.c;
        rect.localScale = {sx, sx != 0.0f ? det / sx : 0.0f};
        rect.localRotation = local.RotationDegrees();
        SetLocalPosition({local.tx, local.ty});
        SetSize(size);
    }
    const bool nowActive = ActiveInHierarchy();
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
    const int to = std::clamp(index, 0, int(siblings.size()) - 1);
    if (from == to)
        return;
    std::unique_ptr<GameObject> self = std::move(siblings[size_t(from)]);
    siblings.erase(siblings.begin() + from);
    siblings.insert(siblings.begin() + to, std::move(self));
}

void GameObject::SetAsLastSibling() {
    if (parent_)
        SetSiblingIndex(int(parent_->children_.size()) - 1);
}

Rect GameObject::ParentRect() const {
    return parent_ ? parent_->LocalRect() : Rect{};
}

Rect GameObject::LocalRect() const {
    const Rect pr = ParentRect();
    const Vec2 span = Scale(rect.anchorMax - rect.anchorMin, pr.Size());
    const Vec2 size = span + rect.sizeDelta;
    return {-rect.pivot.x * size.x, -rect.pivot.y * size.y, size.x, size.y};
}

void GameObject::SetSize(Vec2 size) {
    const Rect pr = ParentRect();
    rect.sizeDelta = size - Scale(rect.anchorMax - rect.anchorMin, pr.Size());
}

namespace {
Vec2 AnchorReference(const RectTransform& r, const Rect& parentRect) {
    const Vec2 anchor = r.anchorMin + Scale(r.anchorMax - r.anchorMin, r.pivot);
    return parentRect.Min() + Scale(anchor, parentRect.Size());
}
}  // namespace

Vec2 GameObject::LocalPosition() const {
    return AnchorReference(rect, ParentRect()) + rect.anchoredPosition;
}

void GameObject::SetLocalPosition(Vec2 position) {
    rect.anchoredPosition = position - AnchorReference(rect, ParentRect());
}

Vec2 GameObject::OffsetMin() const {
    return rect.anchoredPosition - Scale(rect.sizeDelta, rect.pivot);
}

Vec2 GameObject::OffsetMax() const {
    return rect.anchoredPosition + Scale(rect.sizeDelta, Vec2{1, 1} - rect.pivot);
}

void GameObject::SetOffsets(Vec2 offsetMin, Vec2 offsetMax) {
    rect.sizeDelta = offsetMax - offsetMin;
    rect.anchoredPosition = offsetMin + Scale(rect.sizeDelta, rect.pivot);
}

void GameObject::StretchToParent() {
    rect.anchorMin = {0, 0};
    rect.anchorMax = {1, 1};
    SetOffsets({0, 0}, {0, 0});
}

Affine GameObject::LocalToParent() const {
    return Affine::Trs(LocalPosition(), rect.localRotation, rect.localScale);
}

Affine GameObject::LocalToWorld() const {
    return parent_ ? parent_->LocalToWorld() * LocalToParent() : LocalToParent();
}

void GameObject::SetWorldPosition(Vec2 world) {
    SetLocalPosition(parent_ ? parent_->LocalToWorld().Inverse().Apply(world) : world);
}

Rect GameObject::WorldRect() const {
    const Affine m = LocalToWorld();
    const Rect r = LocalRect();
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
