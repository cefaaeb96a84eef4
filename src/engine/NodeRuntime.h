#pragma once
#include <cstdint>

#include "engine/AnimationState.h"
#include "engine/Node.h"

namespace tw {

// Engine-side state of a node: animation progress, tween, disabled and check looks.
struct Node::Runtime {
    uint64_t seq = 0;  // creation order, breaks draw-order ties
    // Set each time a UI panel is opened: raised panels draw (and take input) above the rest,
    // the latest on top, so a panel that opens never hides under one already open.
    uint64_t raised = 0;
    // Named state
    const AnimationState* state = nullptr;
    float stateTime = 0;
    float animScale = 1, animAlpha = 1;
    float layoutZoom = 1;  // the placement's zoom in force, set by the UI layout
    float startScale = 1, startAlpha = 1;
    bool animating = false;
    // Scale tween
    bool tweening = false, tweenUnscaled = false;
    Vec2 tweenFrom{1, 1}, tweenTo{1, 1};
    float tweenDuration = 0, tweenElapsed = 0;
    // Looks of controls
    bool hasDisabledColor = false;
    Color disabledColor{160, 160, 160, 200};
    Color checkColor{46, 125, 50, 255};
    Color placeholderColor{130, 130, 130, 255};
    bool loggedUnknownState = false;
};

}  // namespace tw
