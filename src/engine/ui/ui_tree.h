#pragma once

#include <vector>

#include "engine/core/math.h"

namespace engine {

class GameObject;
class Runtime;
class Widget;

// Walks of the active UI tree in drawing order, shared by the input router.
namespace ui_tree {

// The topmost raycast target at a world point inside `within` (the whole tree when null).
GameObject* Raycast(const Runtime& runtime, Vec2 world, GameObject* within);
// The last-drawn active modal, or nullptr.
GameObject* TopModal(const Runtime& runtime);
// Appends, in drawing order, the focusable widgets under `within` (the whole tree when null)
// whose centre is visible inside every RectMask above them.
void CollectFocusable(const Runtime& runtime, GameObject* within, std::vector<Widget*>& out);
// Whether `object` is `ancestor` or lies below it.
bool IsUnder(const GameObject* object, const GameObject* ancestor);

}  // namespace ui_tree
}  // namespace engine
