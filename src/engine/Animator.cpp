#include <cmath>

#include "engine/Engine.h"
#include "engine/EngineParts.h"
#include "engine/NodeRuntime.h"
#include "engine/Scene.h"

namespace tw {

namespace {

// What the walk found still playing; only the steps of moving objects touch it, so the walk
// over still ones stays as lean as it was. Main thread only, like the whole engine.
unsigned g_live = 0;

// The state and tween steps stay out of the walk below (not inlined), so visiting the many
// objects that do not move costs only the two checks.
[[gnu::noinline]] void stepState(Node& n, Node::Runtime& rt, float dt) {
    const AnimationState& st = *rt.state;
    rt.stateTime += dt;
    float target = st.scale.value_or(1.0f), targetA = st.alpha.value_or(1.0f);
    float t = st.duration > 0 ? std::min(1.0f, rt.stateTime / st.duration) : 1.0f;
    float scale = rt.startScale + (target - rt.startScale) * t;
    float alpha = rt.startAlpha + (targetA - rt.startAlpha) * t;
    bool pulsing = st.pulsePeriod > 0 && st.pulseAmount != 0 &&
                   (st.pulseCycles <= 0 || rt.stateTime < st.pulseCycles * st.pulsePeriod);
    if (pulsing) {
        const float at = st.pulseRate > 0 ? std::floor(rt.stateTime * st.pulseRate) / st.pulseRate : rt.stateTime;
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
    if (rt.animating) g_live |= kStatesLive;
}

[[gnu::noinline]] void stepTween(Node& n, Node::Runtime& rt, float dt, float realDt) {
    rt.tweenElapsed += rt.tweenUnscaled ? realDt : dt;
    float t = std::min(1.0f, rt.tweenElapsed / rt.tweenDuration);
    n.setScale(rt.tweenFrom + (rt.tweenTo - rt.tweenFrom) * t);
    if (t >= 1.0f) rt.tweening = false;
    if (rt.tweening) g_live |= kTweensLive;
}

void animateNode(Node& n, float dt, float realDt) {
    Node::Runtime& rt = n.runtime();
    if (rt.animating && rt.state) stepState(n, rt, dt);
    if (rt.tweening) stepTween(n, rt, dt, realDt);
    for (auto& c : n.ownedChildren())
        if (c->activeSelf()) animateNode(*c, dt, realDt);
}

}  // namespace

unsigned animateScene(Scene& scene, float dt, float realDt) {
    g_live = 0;
    for (auto& r : scene.roots())
        if (r->activeSelf()) animateNode(*r, dt, realDt);
    return g_live;
}

}  // namespace tw
