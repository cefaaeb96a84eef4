#pragma once
#include <SDL.h>

#include <optional>

#include "engine/Math.h"

namespace tw {

class Input;

// SDL's mouse and finger events as engine pointer events.
//
// A touch screen reports each touch twice: as finger events, and as mouse events SDL makes
// from them (which == SDL_TOUCH_MOUSEID). Only the finger events are taken. A finger's tap
// counts when it lifts, and only if it stayed within a small distance of where it went down:
// then the press and the release both go to the engine at the lift, at the point it went
// down, so a tap is one click whatever the game reads (press or release). A second finger
// while one is down is ignored. A real mouse goes through as it moves and clicks.
class SdlPointer {
public:
    // How far a finger may move and still tap, in window points.
    static constexpr float kTapSlop = 12;

    // Handles e if it is a pointer event and returns true. window: the window's size in
    // points; pixels: the renderer's output size (more than the points on HiDPI screens).
    bool handle(const SDL_Event& e, Input& in, Vec2 window, Vec2 pixels);

private:
    std::optional<SDL_FingerID> _finger;
    Vec2 _downPoints{0, 0};  // where the finger went down, in window points
    Vec2 _downPixels{0, 0};
    bool _moved = false;
};

}  // namespace tw
