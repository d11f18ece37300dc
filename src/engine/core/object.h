#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/routine.h"

namespace engine {

class GameObject;
class Runtime;

// Layout of an object inside its parent's rectangle, as in a phone UI toolkit. Positions are in
// the parent's local units with y growing upwards. The anchors are fractions of the parent's
// rectangle; the pivot is a fraction of this object's own rectangle.
struct RectTransform {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    // Offset of the pivot from the anchor reference point.
    Vec2 anchoredPosition{};
    // Size minus the size that the anchors span.
    Vec2 sizeDelta{};
    Vec2 localScale{1.0f, 1.0f};
    float localRotation = 0.0f;  // degrees, counter-clockwise

    bool operator==(const RectTransform&) const = default;
};

// What the draw list does with a component. The few components that draw, or shape what is
// drawn, say so here, so building a frame's draw list needs no type test per component.
enum class DrawRole : uint8_t { None, Image, Text, Particles, Layer, Mask };

// Behaviour attached to an object. The runtime calls Awake when the component is added, Start on
// the first frame it is active (after every component built with its scene exists), Update once a
// frame while it is active and enabled, OnEnable/OnDisable when its object becomes active or
// inactive in the hierarchy, and OnDestroy when its object is destroyed.
class Component {
public:
    virtual ~Component() = default;
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // A press from outside the pointer path (keyboard, test driver, script). Returns true when
    // the component acted on it.
    virtual bool TryPress() { return false; }
    // The state that matters to someone reading a script's output ("value=0.5"); empty when
    // there is nothing to say.
    virtual std::string Describe() const { return {}; }

    GameObject& Object() const { return *owner_; }
    Runtime& GetRuntime() const;
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool Started() const { return started_; }
    DrawRole Role() const { return role_; }

    // Starts a routine owned by this component's object.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    // Ends every routine owned by this component's object.
    void StopAllRoutines();

protected:
    explicit Component(DrawRole role) : role_(role) {}
    // Something this component draws changed; harmless before the component is attached.
    void NoteVisualChange() const;

private:
    friend class GameObject;
    friend class Runtime;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool started_ = false;
    DrawRole role_ = DrawRole::None;
};

class GameObject {
public:
    GameObject(Runtime& runtime, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    uint64_t Id() const { return id_; }

    bool ActiveSelf() const { return active_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // True from the moment Destroy is called; the object goes away at the end of the frame.
    bool IsDestroying() const { return destroying_; }
    void Destroy();

    GameObject* Parent() const { return parent_; }
    size_t ChildCount() const { return children_.size(); }
    GameObject* Child(size_t index) const { return children_[index].get(); }
    // Finds a descendant by a path of names relative to this object ("Tray/Slot0").
    GameObject* FindChild(std::string_view path) const;
    // The names from the scene's top level down to this object, joined by '/'.
    std::string Path() const;

    GameObject* CreateChild(std::string name);
    // Moves this object under another parent, drawn after its new siblings. With keepWorld the
    // object keeps its on-screen place, rotation, scale and size.
    void SetParent(GameObject* parent, bool keepWorld = true);
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }

    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        Attach(std::move(component));
        return raw;
    }
    template <typename T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get()))
                return t;
        }
        return nullptr;
    }
    template <typename T>
    T* GetComponentInChildren() const {
        if (T* t = GetComponent<T>())
            return t;
        for (const auto& child : children_) {
            if (T* t = child->GetComponentInChildren<T>())
                return t;
        }
        return nullptr;
    }
    size_t ComponentCount() const { return components_.size(); }
    Component* ComponentAt(size_t i) const { return components_[i].get(); }

    Runtime& GetRuntime() const { return runtime_; }

    // Layout and transform. The layout is read here and changed through the setters below, which
    // keep the cached rectangles and transforms of this object and its descendants true.
    const RectTransform& rect = rect_;
    void SetRect(const RectTransform& rect);
    void SetAnchors(Vec2 anchorMin, Vec2 anchorMax);
    void SetAnchor(Vec2 anchor) { SetAnchors(anchor, anchor); }
    void SetPivot(Vec2 pivot);
    void SetAnchoredPosition(Vec2 position);
    void SetSizeDelta(Vec2 sizeDelta);
    void SetLocalScale(Vec2 scale);
    void SetLocalRotation(float degrees);
    // The parent's rectangle in the parent's local space (a zero rectangle for a root holder).
    Rect ParentRect() const;
    // This object's rectangle in its own local space (the pivot is the origin).
    Rect LocalRect() const;
    Vec2 Size() const { return LocalRect().Size(); }
    // Sets the size, keeping the anchors.
    void SetSize(Vec2 size);
    // Position of the pivot in the parent's local space.
    Vec2 LocalPosition() const;
    void SetLocalPosition(Vec2 position);
    // Sets the four edges as offsets from the anchors (left/bottom and right/top).
    void SetOffsets(Vec2 offsetMin, Vec2 offsetMax);
    Vec2 OffsetMin() const;
    Vec2 OffsetMax() const;
    // Anchors the object to stretch over its whole parent.
    void StretchToParent();
    const Affine& LocalToParent() const;
    const Affine& LocalToWorld() const;
    Vec2 WorldPosition() const { return LocalToWorld().Apply({0, 0}); }
    void SetWorldPosition(Vec2 world);
    Vec2 WorldToLocal(Vec2 world) const { return LocalToWorld().Inverse().Apply(world); }
    // The object's rectangle as an axis-aligned box in world space.
    Rect WorldRect() const;

private:
    friend class Runtime;
    void Attach(std::unique_ptr<Component> component);
    std::unique_ptr<GameObject> DetachFromParent();
    void AdoptChild(std::unique_ptr<GameObject> child);
    void NotifyActiveChanged(bool nowActive);
    void RefreshActiveInHierarchy(bool parentActive);
    // Marks the cached layout of this subtree stale. A stale object's descendants are always
    // stale too, so the walk stops at the first one it finds.
    void InvalidateLayout();
    // InvalidateLayout, and the picture changed.
    void LayoutChanged();
    void UpdateLayout() const;
    void EnsureLayout() const {
        if (!layoutValid_)
            UpdateLayout();
    }

    Runtime& runtime_;
    std::string name_;
    std::string tag_;
    uint64_t id_;
    RectTransform rect_;
    bool active_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
    // The layout as last computed from rect_ and the parent's: valid only with layoutValid_.
    mutable bool layoutValid_ = false;
    mutable Rect localRect_;
    mutable Affine localToParent_;
    mutable Affine localToWorld_;
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
