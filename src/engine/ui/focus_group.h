#pragma once

#include "engine/core/object.h"

namespace engine {

// Marks a set of widgets the keyboard moves within, such as the cards of a board. The arrows keep
// to the group while anything in it lies that way, and when the focused widget leaves the group
// (it is hidden, disabled or moved elsewhere) the focus goes to the widget left in the group
// nearest to where it was, so the keyboard stays where the play is.
class FocusGroup : public Component {};

}  // namespace engine
