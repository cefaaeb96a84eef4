#pragma once
#include "engine/DrawList.h"

namespace tw {

class Scene;
class Renderer;
class Node;

// Pieces of the frame, one file each.
void layoutUi(Scene& scene);  // UiLayout.cpp
void appendDrawList(Scene& scene, Renderer& renderer, Node* focused, DrawList& out,
                    bool world);                          // DrawListBuilder.cpp
// What a visible object still plays after the step: kStatesLive, kTweensLive (Engine.h), or 0.
unsigned animateScene(Scene& scene, float dt, float realDt);  // Animator.cpp

}  // namespace tw
