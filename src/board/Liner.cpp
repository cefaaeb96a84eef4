/*
 * Keeps a two-point line stretched between two scene objects: awake looks both up by name, start
 * picks the line node and sets point 0, and update moves point 1.
 */
#include "board/Liner.h"

#include "engine/Scene.h"

namespace tw {

TW_REGISTER_CONTROLLER(Liner);

void Liner::awake() {
    const auto& p = props();
    if (p.contains("startPoint") && p["startPoint"].is_string())
        startPoint = scene().find(p["startPoint"].get<std::string>());
    if (p.contains("endPoint") && p["endPoint"].is_string())
        endPoint = scene().find(p["endPoint"].get<std::string>());
}

void Liner::start() {
    if (node().kind() == NodeKind::Line) {
        lineRender = &node();
    } else {
        for (Node* c : node().children())
            if (c->kind() == NodeKind::Line) {
                lineRender = c;
                break;
            }
    }
    if (lineRender && startPoint) lineRender->setLinePoint(0, startPoint->worldPosition());
}

void Liner::update(float) {
    if (!lineRender || !endPoint) return;
    // Only a move marks the screen for redraw.
    Vec2 p = endPoint->worldPosition();
    const auto& pts = lineRender->line().points;
    // A line with fewer than two points has no point 1 to compare with, so it is written without a
    // comparison.
    if (pts.size() < 2 || pts[1].x != p.x || pts[1].y != p.y) lineRender->setLinePoint(1, p);
}

}  // namespace tw
