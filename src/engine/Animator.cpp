#include <cmath>

#include "engine/EngineParts.h"
#include "engine/NodeRuntime.h"
#include "engine/Scene.h"

namespace tw {

namespace {

void animateNode(Node& n, float dt, float realDt) {
    Node::Runtime& rt = n.runtime();
    if (rt.animating && rt.state) {
        const AnimationState& st = *rt.state;
        rt.stateTime += dt;
        float target = st.scale.value_or(1.0f), targetA = st.alpha.value_or(1.0f);
        float t = st.duration > 0 ? std::min(1.0f, rt.stateTime / st.duration) : 1.0f;
        float scale = rt.startScale + (target - rt.startScale) * t;
        float alpha = rt.startAlpha + (targetA - rt.startAlpha) * t;
        bool pulsing = st.pulsePeriod > 0 && st.pulseAmount != 0;
        if (pulsing) {
            const float at =
                st.pulseRate > 0 ? std::floor(rt.stateTime * st.pulseRate) / st.pulseRate : rt.stateTime;
            scale *= 1.0f + st.pulseAmount * std::sin(at * 6.2831853f / st.pulsePeriod);
        }
        if (scale != rt.animScale || alpha != rt.animAlpha) {
            rt.animScale = scale;
            rt.animAlpha = alpha;
            n.markDirty();
        }
        if (t >= 1.0f && !st.next.empty() && n.currentState() != st.next) {
            n.playState(st.next);
        } else if (t >= 1.0f && !pulsing) {
            rt.animating = false;
        }
    }
    if (rt.tweening) {
        rt.tweenElapsed += rt.tweenUnscaled ? realDt : dt;
        float t = std::min(1.0f, rt.tweenElapsed / rt.tweenDuration);
        n.setScale(rt.tweenFrom + (rt.tweenTo - rt.tweenFrom) * t);
        if (t >= 1.0f) rt.tweening = false;
    }
    for (auto& c : n.ownedChildren())
        if (c->activeSelf()) animateNode(*c, dt, realDt);
}

}  // namespace

void animateScene(Scene& scene, float dt, float realDt) {
    for (auto& r : scene.roots())
        if (r->activeSelf()) animateNode(*r, dt, realDt);
}

}  // namespace tw
