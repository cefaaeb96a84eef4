/*
 * Moves text focus between input nodes; asking for any other kind of node clears the focus
 * instead.
 */
#include "engine/Input.h"

#include "engine/Node.h"

namespace tw {

void Input::focus(Node* input) {
    if (input && input->kind() != NodeKind::Input) input = nullptr;
    if (_focused == input) return;
    if (_focused) _focused->markDirty();  // the caret moves
    _focused = input;
    if (_focused) _focused->markDirty();
}

}  // namespace tw
