#pragma once
#include <string>
#include <vector>

#include "engine/Math.h"

namespace tw {

class Node;

// Pointer, back key and text input. Backends (and the driver) queue raw events; at the start
// of each frame the engine hands pointer presses to the UI first (the topmost visible
// control, or a modal panel, takes them) and only the rest to the world, which game code
// reads here during the frame.
class Input {
public:
    // ---- what game code reads during a frame (world input only: UI presses are not here)
    bool pointerWentDown() const { return _down; }  // primary button / touch went down this frame
    bool pointerWentUp() const { return _up; }      // ... was released this frame (a tap's end)
    bool pointerHeld() const { return _held; }
    Vec2 pointerScreen() const { return _pos; }  // pixels, y down
    bool backPressed() const { return _back; }   // Escape, or the Android back key, this frame
    // The focused text input, if any (clicking an input focuses it; Enter submits).
    Node* focusedInput() const { return _focused; }
    void focus(Node* input);  // nullptr: no input takes text

    // ---- backend side
    enum class EventType { PointerDown, PointerUp, PointerMove, Back, Text, Backspace, Enter };
    struct Event {
        EventType type;
        Vec2 pos{};
        std::string text;
    };
    void push(Event e) { _queue.push_back(std::move(e)); }
    void pointerDown(Vec2 px) { push({EventType::PointerDown, px, {}}); }
    void pointerUp(Vec2 px) { push({EventType::PointerUp, px, {}}); }
    void pointerMove(Vec2 px) { push({EventType::PointerMove, px, {}}); }
    void back() { push({EventType::Back, {}, {}}); }
    void text(std::string utf8) { push({EventType::Text, {}, std::move(utf8)}); }
    // Text an input method is still composing (Hangul syllables, kana before conversion): shown
    // in the focused input after its text, not yet part of it; "" when nothing is composed.
    void composing(std::string utf8);
    const std::string& composition() const { return _composition; }
    void backspace() { push({EventType::Backspace, {}, {}}); }
    void enter() { push({EventType::Enter, {}, {}}); }
    // True while a text input is focused: the backend turns its text input (IME) on.
    bool wantsTextInput() const { return _focused != nullptr; }

    // ---- engine side
    std::vector<Event> takeQueue() {
        std::vector<Event> q;
        q.swap(_queue);
        return q;
    }
    void beginFrame() { _down = _up = _back = false; }
    void setWorldDown(Vec2 px) {
        _down = true;
        _held = true;
        _pos = px;
    }
    void setWorldUp(Vec2 px) {
        _up = true;
        _held = false;
        _pos = px;
    }
    void setPointer(Vec2 px) { _pos = px; }
    void setBack() { _back = true; }
    void releaseHeld() { _held = false; }
    void forget(Node* n) {
        if (_focused == n) {
            _focused = nullptr;
            _composition.clear();
        }
    }

private:
    std::vector<Event> _queue;
    bool _down = false, _up = false, _held = false, _back = false;
    Vec2 _pos{};
    Node* _focused = nullptr;
    std::string _composition;
};

}  // namespace tw
