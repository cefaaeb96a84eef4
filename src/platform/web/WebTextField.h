#pragma once
#include <cstdint>
#include <string>

#include "engine/Math.h"

namespace tw {

class Engine;
class Node;

// A phone's browser opens its keyboard only for a real, focused HTML input, and its keyboard
// and input methods send text as input and composition events, which SDL never sees. So the
// game's focused text input is mirrored by a hidden <input> over it (one per game input, in
// a form per box, with the field's type and autocomplete for the password manager): what the
// player types there becomes the game input's text, under the game's own length limit; what an
// input method is still composing is part of it, as it is of the HTML input's value.
class WebTextField {
public:
    // Sets up the page's side (the inputs' box, the tap handler, the keyboard's lift).
    void install();
    // From the page's pointer-up handler, inside the tap (a browser opens its keyboard only
    // for a focus given there): a tap on a game input focuses its HTML input at once.
    void tap(Engine& engine, Vec2 screenPx);
    // Once a frame after the engine's step: follows the game's focus, takes what was typed,
    // composed and submitted, closes the keyboard when the game's input lost the focus.
    void sync(Engine& engine);

private:
    void _attach(Node& input);

    uint64_t _node = 0;       // the game input the HTML input stands for (0: none)
    int _version = -1;        // the HTML input's change count last taken
    std::string _mirrored;    // the text both sides agreed on last
    Rect _rect{};             // where the HTML input was put, in screen pixels
};

}  // namespace tw
