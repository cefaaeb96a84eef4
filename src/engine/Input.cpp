#include "engine/Input.h"

#include "engine/Node.h"

namespace tw {

void Input::focus(Node* input) {
    if (input && input->kind() != NodeKind::Input) input = nullptr;
    if (_focused == input) return;
    if (_focused) _focused->markDirty();  // the caret moves
    _focused = input;
    _composition.clear();  // what was composed belonged to the other input
    if (_focused) _focused->markDirty();
}

void Input::composing(std::string utf8) {
    if (_composition == utf8) return;
    _composition = std::move(utf8);
    if (_focused) _focused->markDirty();
}

}  // namespace tw
