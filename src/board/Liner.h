#pragma once
#include "engine/Controller.h"
#include "engine/Node.h"

namespace tw {

// A line from one scene object to another: point 0 is set to startPoint's position once at
// start, point 1 follows endPoint every frame. Props: "startPoint", "endPoint" (object
// names); the line is this object (kind line) or its first line child.
class Liner : public Controller {
public:
    void awake() override;
    void start() override;
    void update(float dt) override;

    Node* lineRender = nullptr;
    Node* startPoint = nullptr;
    Node* endPoint = nullptr;
};

}  // namespace tw
