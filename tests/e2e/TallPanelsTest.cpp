// Every panel of the title, play and battle scenes, shown on screens of every shape: nothing
// it draws leaves the screen, and no two of its controls lie on each other.
#include <functional>
#include <string>
#include <vector>

#include "MainLevelFixture.h"
#include "engine/EngineParts.h"
#include "engine/Scene.h"

namespace tw {
namespace {

// Both axes must share more than one pixel. With a at x 0 and width 100, b at x 99 gives 100 < 100
// and passes as a touch, while b at x 98 gives 99 < 100 and counts as an overlap.
bool overlapPastAnEdge(const Rect& a, const Rect& b) {
    // A pixel's touch is not an overlap: neighbours may share an edge after rounding.
    return a.x + 1 < b.x + b.w && b.x + 1 < a.x + a.w && a.y + 1 < b.y + b.h && b.y + 1 < a.y + a.h;
}

// True for a rectangle reaching all four edges. faults() exempts these from the edge check, so a
// backdrop larger than the screen is not reported as leaving it.
bool covers(const Rect& r, int w, int h) { return r.x <= 0 && r.y <= 0 && r.x + r.w >= w && r.y + r.h >= h; }

// One pixel of slack on each side absorbs rounding: on a screen 540 wide, a right edge at 541
// still passes.
bool inside(const Rect& r, int w, int h) {
    return r.x >= -1 && r.y >= -1 && r.x + r.w <= w + 1 && r.y + r.h <= h + 1;
}

bool isControl(const Node* n) {
    return n->kind() == NodeKind::Button || n->kind() == NodeKind::Toggle || n->kind() == NodeKind::Input;
}

// The walk starts at n itself, so a node counts as within itself and a panel's own root is
// examined along with its children.
bool within(const Node* n, const Node* ancestor) {
    for (const Node* p = n; p; p = p->parent())
        if (p == ancestor) return true;
    return false;
}

void eachNode(Node* n, const std::function<void(Node*)>& fn) {
    fn(n);
    for (Node* c : n->children()) eachNode(c, fn);
}

// The UI objects hidden at the scene's start whose parents show: the panels.
std::vector<Node*> panels(Scene& scene) {
    std::vector<Node*> out;
    for (const auto& root : scene.roots())
        eachNode(root.get(), [&](Node* n) {
            if (n->space() != Space::UI || n->activeSelf()) return;
            // Climbs while the ancestors are active and stops at the first hidden one.
            const Node* p = n->parent();
            while (p && p->activeSelf()) p = p->parent();
            // A null p means that the climb passed the root without meeting a hidden ancestor. A
            // hidden node below another hidden node is left out, because activating it alone would
            // show nothing.
            if (!p) out.push_back(n);
        });
    return out;
}

// What is wrong with the visible UI under `top` (the whole scene when null).
std::vector<std::string> faults(Scene& scene, Node* top, int w, int h) {
    std::vector<std::string> out;
    std::vector<Node*> shown;
    for (const auto& root : scene.roots())
        eachNode(root.get(), [&](Node* n) {
            // With a panel as top, the scene behind it is ignored, so a control covered by an open
            // panel is not a fault.
            if (n->space() != Space::UI || !n->isVisible() || (top && !within(n, top))) return;
            if (n->kind() == NodeKind::Empty) return;  // places others, draws nothing
            shown.push_back(n);
        });
    for (Node* n : shown) {
        const Rect r = n->screenRect();
        if (r.w <= 0 || r.h <= 0 || covers(r, w, h)) continue;
        if (!inside(r, w, h))
            out.push_back(n->name() + " leaves the screen: " + std::to_string(int(r.x)) + "," +
                          std::to_string(int(r.y)) + " " + std::to_string(int(r.w)) + "x" + std::to_string(int(r.h)));
    }
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j) {
            Node *a = shown[i], *b = shown[j];
            // A control nested in another is expected to lie on it, so only unrelated controls are
            // compared.
            if (!isControl(a) || !isControl(b) || within(a, b) || within(b, a)) continue;
            if (overlapPastAnEdge(a->screenRect(), b->screenRect())) out.push_back(a->name() + " lies on " + b->name());
        }
    return out;
}

const std::pair<int, int> kSizes[] = {{390, 844}, {540, 1200}, {768, 1024}, {844, 390},
                                      {1280, 720}, {1200, 540}, {1024, 768}, {2400, 1080}};

struct TallPanelsFixture : MainLevelFixture {
    Scene& scene() { return engine().scene(); }
    void checkEveryPanel(const std::string& where, int w, int h) {
        layoutUi(scene());
        for (const std::string& f : faults(scene(), nullptr, w, h)) ADD_FAILURE() << where << ": " << f;
        // The list is built once, before any panel is switched on, so toggling them does not
        // disturb the loop.
        for (Node* p : panels(scene())) {
            p->setActive(true);
            // Laid out again now that the panel is active, before its rectangles are read.
            layoutUi(scene());
            for (const std::string& f : faults(scene(), p, w, h))
                ADD_FAILURE() << where << " " << p->name() << ": " << f;
            // Hidden again so that the next panel is judged with this one closed.
            p->setActive(false);
        }
    }
};

TEST_F(TallPanelsFixture, TitlePanelsStayOnScreenAtEveryShape) {
    for (auto [w, h] : kSizes) {
        startTitle(w, h);
        checkEveryPanel("Title " + std::to_string(w) + "x" + std::to_string(h), w, h);
    }
}

TEST_F(TallPanelsFixture, PlayPanelsStayOnScreenAtEveryShape) {
    for (auto [w, h] : kSizes) {
        startMain(0, 1, 1, w, h);
        checkEveryPanel("Main " + std::to_string(w) + "x" + std::to_string(h), w, h);
    }
}

TEST_F(TallPanelsFixture, BattlePanelsStayOnScreenAtEveryShape) {
    for (auto [w, h] : kSizes) {
        // The scene is the fourth parameter, so the default seed 7 has to be spelled out to reach
        // it.
        startTitle(w, h, 7, "Battle");
        checkEveryPanel("Battle " + std::to_string(w) + "x" + std::to_string(h), w, h);
    }
}

}  // namespace
}  // namespace tw
