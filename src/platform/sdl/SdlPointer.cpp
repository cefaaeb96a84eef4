/*
 * Translates SDL mouse and finger events into the pointer calls of Input, in pixels. Left button
 * and mouse motion pass straight through, while a finger is followed silently and becomes a down
 * and up pair only when it lifts without having strayed. One finger is tracked at a time, and
 * others are ignored until it lifts. Pointer events return true even when ignored.
 */
#include "platform/sdl/SdlPointer.h"

#include <cmath>

#include "engine/Input.h"

namespace tw {

bool SdlPointer::handle(const SDL_Event& e, Input& in, Vec2 window, Vec2 pixels) {
    const float sx = window.x > 0 ? pixels.x / window.x : 1, sy = window.y > 0 ? pixels.y / window.y : 1;
    auto mousePixels = [&](int x, int y) { return Vec2{float(x) * sx, float(y) * sy}; };
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // Mouse events that SDL makes from touches are skipped, as the finger cases already
            // handle those touches.
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                in.pointerDown(mousePixels(e.button.x, e.button.y));
            return true;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                in.pointerUp(mousePixels(e.button.x, e.button.y));
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) in.pointerMove(mousePixels(e.motion.x, e.motion.y));
            return true;
        case SDL_FINGERDOWN:
            // Touches SDL makes from the mouse would count a click twice.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || _finger) return true;
            _finger = e.tfinger.fingerId;
            // Finger positions run from 0 to 1: x = 0.25 in a window 400 wide with 1200 pixels is
            // 100 here and 300 below.
            _downPoints = Vec2{e.tfinger.x * window.x, e.tfinger.y * window.y};
            _downPixels = Vec2{e.tfinger.x * pixels.x, e.tfinger.y * pixels.y};
            _moved = false;
            return true;
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (!_finger || *_finger != e.tfinger.fingerId || e.tfinger.touchId == SDL_MOUSE_TOUCHID) return true;
            const float dx = e.tfinger.x * window.x - _downPoints.x, dy = e.tfinger.y * window.y - _downPoints.y;
            // Stays set until the next touch, so a finger that returns to its start is still no
            // tap.
            if (std::hypot(dx, dy) > kTapSlop) _moved = true;
            if (e.type == SDL_FINGERUP) {
                _finger.reset();
                if (!_moved) {
                    in.pointerDown(_downPixels);
                    in.pointerUp(_downPixels);
                }
            }
            return true;
        }
        default:
            return false;
    }
}

}  // namespace tw
