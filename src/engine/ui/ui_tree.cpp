/*
 * Depth-first walks over two object trees, the scene's and the survivors', that find which object
 * a point hits, which modal is on top and which widgets can hold focus. Later siblings draw over
 * earlier ones, so the hit search runs backwards and stops at its first find, while the modal and
 * focus walks run forwards in drawing order. A hidden or dying object cuts off its whole subtree.
 * No state is kept between calls; results travel through return values or the caller's
 * out-parameters.
 */
#include "engine/ui/ui_tree.h"

#include <algorithm>

#include "engine/core/runtime.h"
#include "engine/ui/image.h"
#include "engine/ui/modal.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/text.h"
#include "engine/ui/widget.h"

namespace engine::ui_tree {
namespace {

// Reads the object's own flag only. The walks descend from above and stop at a hidden parent, but
// a walk started at `within` does not test what lies above it.
bool Visible(const GameObject* o) {
    return o->ActiveSelf() && !o->IsDestroying();
}

template <typename T>
bool HasEnabled(const GameObject* o) {
    const T* c = o->GetComponent<T>();
    return c && c->Enabled();
}

// A disabled or non-target Image does not settle the answer; the Text on the same object is still
// tried.
bool IsTarget(const GameObject* o) {
    if (const Image* image = o->GetComponent<Image>()) {
        if (image->Enabled() && image->raycastTarget)
            return true;
    }
    if (const Text* text = o->GetComponent<Text>()) {
        if (text->Enabled() && text->raycastTarget)
            return true;
    }
    return false;
}

// Whether the world point lies in the object's rectangle; a collapsed object holds nothing.
bool Holds(const GameObject* o, const Affine& world, Vec2 p) {
    // A zero scale on either axis makes the determinant 0, and the matrix then has no inverse to
    // bring the point into local space.
    const float det = world.a * world.d - world.b * world.c;
    if (std::fabs(det) < 1e-9f)
        return false;
    return o->LocalRect().Contains(world.Inverse().Apply(p));
}

GameObject* HitIn(GameObject* o, const Affine& parentWorld, Vec2 p) {
    if (!Visible(o))
        return nullptr;
    const Affine world = parentWorld * o->LocalToParent();
    const bool inside = Holds(o, world, p);
    // Only a mask lets a miss skip the children. Without one they may stick out of their parent's
    // rectangle and must still be searched.
    if (!inside && HasEnabled<RectMask>(o))
        return nullptr;
    // Children draw over their parent and the last one is on top, so they are asked first, in
    // reverse, before the object itself.
    for (size_t i = o->ChildCount(); i-- > 0;) {
        if (GameObject* hit = HitIn(o->Child(i), world, p))
            return hit;
    }
    return inside && IsTarget(o) ? o : nullptr;
}

Affine ParentWorld(const GameObject* o) {
    return o->Parent() ? o->Parent()->LocalToWorld() : Affine{};
}

void FindModal(GameObject* o, GameObject** top) {
    if (!Visible(o))
        return;
    // Each later find overwrites the earlier one, so a modal nested in another replaces its
    // parent.
    if (HasEnabled<Modal>(o))
        *top = o;
    for (size_t i = 0; i < o->ChildCount(); ++i)
        FindModal(o->Child(i), top);
}

// Rectangles that do not meet give zero size, not a negative one: spans 0..10 and 20..30 give x0 =
// 20, x1 = 10 and width 0.
Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width);
    const float y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// `clip` is passed by value, so a mask narrows it for its own subtree and not for its siblings.
void Collect(GameObject* o, Rect clip, std::vector<Widget*>& out) {
    if (!Visible(o))
        return;
    const Rect box = o->WorldRect();
    for (size_t i = 0; i < o->ComponentCount(); ++i) {
        auto* w = dynamic_cast<Widget*>(o->ComponentAt(i));
        if (w && w->Enabled() && w->Focusable() && box.width > 0 && box.height > 0 &&
            clip.Contains(box.Center())) {
            out.push_back(w);
            // One widget per object is enough; a second would make focus stop twice at the same
            // place.
            break;
        }
    }
    // Narrowed after the widget test, so a mask clips its children but not a widget on its own
    // object.
    if (HasEnabled<RectMask>(o))
        clip = Intersect(clip, box);
    for (size_t i = 0; i < o->ChildCount(); ++i)
        Collect(o->Child(i), clip, out);
}

}  // namespace

GameObject* Raycast(const Runtime& runtime, Vec2 world, GameObject* within) {
    if (within)
        return HitIn(within, ParentWorld(within), world);
    // Survivors draw over the scene, so they are searched first; TopModal goes the other way round
    // because its last find wins.
    for (GameObject* root : {runtime.SurvivorRoot(), runtime.SceneRoot()}) {
        const Affine rootWorld = root->LocalToWorld();
        for (size_t i = root->ChildCount(); i-- > 0;) {
            if (GameObject* hit = HitIn(root->Child(i), rootWorld, world))
                return hit;
        }
    }
    return nullptr;
}

GameObject* TopModal(const Runtime& runtime) {
    GameObject* top = nullptr;
    for (GameObject* root : {runtime.SceneRoot(), runtime.SurvivorRoot()}) {
        for (size_t i = 0; i < root->ChildCount(); ++i)
            FindModal(root->Child(i), &top);
    }
    return top;
}

void CollectFocusable(const Runtime& runtime, GameObject* within, std::vector<Widget*>& out) {
    const Vec2 screen = runtime.ScreenSize();
    const Rect all{0, 0, screen.x, screen.y};
    if (within) {
        // The modal's own masks above it still clip.
        Rect clip = all;
        for (const GameObject* p = within->Parent(); p; p = p->Parent()) {
            if (HasEnabled<RectMask>(p))
                clip = Intersect(clip, p->WorldRect());
        }
        Collect(within, clip, out);
        return;
    }
    for (GameObject* root : {runtime.SceneRoot(), runtime.SurvivorRoot()}) {
        for (size_t i = 0; i < root->ChildCount(); ++i)
            Collect(root->Child(i), all, out);
    }
}

// An object counts as under itself; a null on either side gives false.
bool IsUnder(const GameObject* object, const GameObject* ancestor) {
    for (const GameObject* o = object; o; o = o->Parent()) {
        if (o == ancestor)
            return true;
    }
    return false;
}

}  // namespace engine::ui_tree
