#pragma once

#include "engine/core/object.h"

namespace engine {

// Marks a panel as modal: while it is active, and it is the topmost active modal, only its own
// subtree takes presses and keyboard focus. A press anywhere else is swallowed.
class Modal : public Component {};

}  // namespace engine
