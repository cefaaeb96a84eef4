/*
 * Turns the scene tree into draw commands in screen pixels, appended to a DrawList in painting
 * order. World objects are first collected with accumulated position, scale, rotation and order,
 * then sorted. UI objects are written straight out in tree order, except raised panels, which wait
 * in a queue until the rest of the UI is done. Both walks hand down an Inherit, so a fade or tint
 * on a parent reaches its descendants. An inactive or destroyed node ends the walk for its whole
 * subtree.
 */
#include <algorithm>
#include <cmath>
#include <map>

#include "engine/Engine.h"
#include "engine/EngineParts.h"
#include "engine/NodeRuntime.h"
#include "engine/RichText.h"
#include "engine/Scene.h"

namespace tw {

namespace {

// Look inherited down the tree: tint and alpha multiply; state colours override by name.
struct Inherit {
    Color tint = Color::white();
    float alpha = 1;
    // Pointers into the states of the node and its ancestors, outermost first. They hold only
    // while those states stay unchanged, so an Inherit must not outlive the build.
    std::vector<const std::map<std::string, Color>*> colors;
};

// Searches from the back, so the nearest state that names this node wins, its own included; with
// no match the base colour stays.
Color overridden(const Node& n, Color base, const Inherit& in) {
    for (auto it = in.colors.rbegin(); it != in.colors.rend(); ++it) {
        auto f = (*it)->find(n.name());
        if (f != (*it)->end()) return f->second;
    }
    return base;
}

Color finalColor(Color c, const Inherit& in) { return (c * in.tint).withAlpha(in.alpha); }

Inherit inheritFor(const Node& n, const Inherit& up) {
    Inherit in = up;
    const Node::Runtime& rt = n.runtime();
    in.alpha *= rt.animAlpha;
    if (rt.state) {
        if (rt.state->tint) in.tint = in.tint * *rt.state->tint;
        if (!rt.state->colors.empty()) in.colors.push_back(&rt.state->colors);
    }
    return in;
}

std::string maskPassword(const std::string& s) {
    std::string out;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) out += "\xE2\x80\xA2";  // one dot per code point
    return out;
}

// Expects a colour that already went through finalColor. A sprite name takes precedence over the
// fill, and a picture gets neither radius nor border.
void pushImage(const Node& n, Rect rect, float rotation, float radius, Color color, Renderer& renderer,
               DrawList& out) {
    const ImageLook& img = n.image();
    if (!img.sprite.empty()) {
        // A missing picture leaves the object without it.
        if (!renderer.hasPicture(img.sprite)) return;
        DrawCmd c;
        c.type = DrawCmd::Type::Picture;
        c.nodeId = n.id();
        c.rect = rect;
        c.rotation = rotation;
        c.color = color;
        c.sprite = img.sprite;
        c.preserveAspect = img.preserveAspect;
        if (c.color.a > 0) out.cmds.push_back(std::move(c));
        return;
    }
    if (!img.hasFill) return;
    DrawCmd c;
    c.type = DrawCmd::Type::Shape;
    c.nodeId = n.id();
    c.rect = rect;
    c.rotation = rotation;
    c.color = color;
    c.radius = radius;
    c.border = img.border;
    c.borderWidth = img.borderWidth;
    if (c.color.a > 0 || (c.border.a > 0 && c.borderWidth > 0)) out.cmds.push_back(std::move(c));
}

// Unlike pushImage, this expects a colour before finalColor: tint and alpha are applied here,
// after rich text has set its span colours, so those fade too. Passing a finished colour would
// apply them twice.
void pushText(const Node& n, const std::string& text, Color color, Rect rect, float fontPx, const Inherit& in,
              DrawList& out, const TextLook& look) {
    if (text.empty() || color.a == 0) return;
    DrawCmd c;
    c.type = DrawCmd::Type::Text;
    c.nodeId = n.id();
    c.rect = rect;
    if (look.richText) {
        c.spans = parseRichText(text, color);
        for (auto& s : c.spans) s.color = finalColor(s.color, in);
    } else {
        c.spans = {{text, finalColor(color, in)}};
    }
    c.fontPx = fontPx;
    // Keeps the ratio of smallest to normal size after scaling: a minimum of 20 for size 40, drawn
    // at 60 pixels, gives 60 * 20 / 40 = 30. The max keeps a font size of zero from dividing by
    // zero.
    c.minFontPx = look.minFontSize > 0 ? fontPx * look.minFontSize / std::max(1.0f, look.fontSize) : 0;
    c.hAlign = look.hAlign;
    c.vAlign = look.vAlign;
    c.wrap = look.wrap;
    c.bold = look.bold;
    out.cmds.push_back(std::move(c));
}

// ---- world

struct WorldItem {
    int order;
    uint64_t seq;
    DrawList cmds;  // the node's own commands
};

// P, S and R are the parent's accumulated position, scale and rotation. The node's offset is
// scaled and turned by them before it is added. Orders add up as well: a child of order 2 under a
// parent of 5 sorts at 7.
void collectWorld(Node& n, Vec2 P, Vec2 S, float R, int order, const Inherit& up, const Camera& cam,
                  Renderer& renderer, std::vector<WorldItem>& items) {
    if (!n.activeSelf() || n.isDestroyed()) return;
    Vec2 pos = P + rotate(n.position() * S, R);
    Vec2 scale = S * n.scale() * n.runtime().animScale;
    float rot = R + n.rotation();
    int ord = order + n.order();
    Inherit in = inheritFor(n, up);
    float ppu = cam.pixelsPerUnit();

    WorldItem item{ord, n.runtime().seq, {}};
    Vec2 c = cam.worldToScreen(pos);
    Vec2 sz{std::fabs(n.size().x * scale.x) * ppu, std::fabs(n.size().y * scale.y) * ppu};
    Rect rect{c.x - sz.x / 2, c.y - sz.y / 2, sz.x, sz.y};
    if (n.kind() == NodeKind::Line) {
        const LineShape& l = n.line();
        if (l.points.size() >= 2) {
            DrawCmd d;
            d.type = DrawCmd::Type::Line;
            d.nodeId = n.id();
            // Line points are taken as world coordinates, so the node's own transform does not
            // move them; the width ignores its scale too and is at least one pixel.
            for (Vec2 p : l.points) d.points.push_back(cam.worldToScreen(p));
            d.lineWidth = std::max(1.0f, l.width * ppu);
            d.color = finalColor(overridden(n, l.color, in), in);
            if (d.color.a > 0) item.cmds.cmds.push_back(std::move(d));
        }
    } else if (n.kind() != NodeKind::Empty && n.kind() != NodeKind::Audio) {
        Color col = finalColor(overridden(n, n.image().color, in), in);
        pushImage(n, rect, rot, n.image().radius * ppu * std::fabs(scale.y), col, renderer, item.cmds);
        if (!n.text().empty())
            pushText(n, n.text(), overridden(n, n.textLook().color, in), rect,
                     n.textLook().fontSize * ppu * std::fabs(scale.y), in, item.cmds, n.textLook());
    }
    // Nodes that draw nothing add no item but still pass transform, order and look to their
    // children.
    if (!item.cmds.cmds.empty()) items.push_back(std::move(item));
    for (auto& ch : n.ownedChildren()) collectWorld(*ch, pos, scale, rot, ord, in, cam, renderer, items);
}

// ---- UI

struct RaisedUi {
    Node* node;
    Inherit up;
};

// k is the bare canvas scale and goes down to the children unchanged, because each call multiplies
// in the ancestors' scales itself; handing down kk would count them twice.
void drawUi(Node& n, const Inherit& up, float k, Renderer& renderer, Node* focused, DrawList& out,
            std::vector<RaisedUi>& raised) {
    if (!n.activeSelf() || n.isDestroyed()) return;
    Inherit in = inheritFor(n, up);
    Rect r = n.screenRect();
    Vec2 s = n.scale() * (n.runtime().layoutZoom * n.runtime().animScale);
    float kk = k;
    // Fonts, radii and padding need the full scale: canvas 1.5, parent 2 and own 0.5 make kk 1.5,
    // so a font of 20 becomes 30 pixels.
    for (Node* p = n.parent(); p; p = p->parent())
        kk *= p->scale().y * p->runtime().layoutZoom * p->runtime().animScale;
    kk *= std::fabs(s.y);
    const TextLook& look = n.textLook();
    const Node::Runtime& rt = n.runtime();
    bool disabled = !n.interactable() && (n.kind() == NodeKind::Button || n.kind() == NodeKind::Toggle ||
                                          n.kind() == NodeKind::Input);
    Color base = overridden(n, n.image().color, in);
    // A disabled colour replaces even one set by a state; without it the alpha is halved, 255
    // becoming 127.
    if (disabled)
        base = rt.hasDisabledColor ? rt.disabledColor : Color{base.r, base.g, base.b, uint8_t(base.a * 0.5f)};
    Color textColor = overridden(n, look.color, in);
    if (disabled) textColor = textColor.withAlpha(0.5f);
    float radius = n.image().radius * kk;

    switch (n.kind()) {
        case NodeKind::Empty:
        case NodeKind::Audio:
        case NodeKind::Sprite:
        case NodeKind::Line:
            break;
        case NodeKind::Label:
            pushImage(n, r, n.rotation(), radius, finalColor(base, in), renderer, out);
            pushText(n, n.text(), textColor, r, look.fontSize * kk, in, out, look);
            break;
        case NodeKind::Toggle: {
            bool withText = !n.text().empty();
            // With text the box is a square as high as the row. In a row of 200 by 40 the box is
            // 40 by 40, the mark is inset by 8.8 and 22.4 wide, and the text starts at 52 with 148
            // left.
            Rect box = withText ? Rect{r.x, r.y, r.h, r.h} : r;
            pushImage(n, box, 0, radius, finalColor(base, in), renderer, out);
            if (n.isOn()) {
                float inset = std::min(box.w, box.h) * 0.22f;
                DrawCmd c;
                c.type = DrawCmd::Type::Shape;
                c.nodeId = n.id();
                c.rect = {box.x + inset, box.y + inset, box.w - 2 * inset, box.h - 2 * inset};
                c.color = finalColor(disabled ? rt.checkColor.withAlpha(0.5f) : rt.checkColor, in);
                c.radius = radius * 0.6f;
                out.cmds.push_back(std::move(c));
            }
            if (withText) {
                float pad = r.h * 0.3f;
                pushText(n, n.text(), textColor, {r.x + r.h + pad, r.y, std::max(0.0f, r.w - r.h - pad), r.h},
                         look.fontSize * kk, in, out, look);
            }
            break;
        }
        case NodeKind::Input: {
            pushImage(n, r, 0, radius, finalColor(base, in), renderer, out);
            float pad = 10 * kk;
            Rect tr{r.x + pad, r.y, std::max(0.0f, r.w - 2 * pad), r.h};
            TextLook plain = look;
            // Typed markup characters must appear as they are, not be parsed.
            plain.richText = false;
            plain.wrap = false;
            std::string shown = n.password() ? maskPassword(n.text()) : n.text();
            if (&n == focused) {
                const std::string& composing = n.scene().engine().input().composition();
                shown += n.password() ? maskPassword(composing) : composing;
                shown += "|";
            }
            // A focused box shows its caret instead of the placeholder, even when empty.
            if (n.text().empty() && &n != focused)
                pushText(n, n.placeholder(), rt.placeholderColor, tr, look.fontSize * kk, in, out, plain);
            else {
                // pushText adds nothing for a transparent colour, so the last command may be the
                // box or belong to another node; the checks below keep keepEnd off those.
                pushText(n, shown, textColor, tr, look.fontSize * kk, in, out, plain);
                // Typed text longer than the box scrolls: its end, with the caret, stays in view.
                if (!out.cmds.empty() && out.cmds.back().nodeId == n.id() &&
                    out.cmds.back().type == DrawCmd::Type::Text)
                    out.cmds.back().keepEnd = true;
            }
            break;
        }
        default:
            pushImage(n, r, n.rotation(), radius, finalColor(base, in), renderer, out);
            if (!n.text().empty()) pushText(n, n.text(), textColor, r, look.fontSize * kk, in, out, look);
            break;
    }
    for (auto& c : n.ownedChildren()) {
        if (c->space() != Space::UI) continue;
        // The inherited look is stored with a raised child because it is drawn only after this
        // walk has returned.
        if (c->runtime().raised)
            raised.push_back({c.get(), in});
        else
            drawUi(*c, in, k, renderer, focused, out, raised);
    }
}

// Raised panels after everything else, oldest first; a panel raised inside one drawn here
// joins the queue.
void drawRaised(float k, Renderer& renderer, Node* focused, DrawList& out, std::vector<RaisedUi>& raised) {
    while (!raised.empty()) {
        // Picking the smallest stamp each time lets late joiners find their place: if panel 5
        // contains panel 7 while panel 6 waits, they are drawn 5, 6, 7. A nested panel with a
        // lower stamp than its parent still comes after it.
        auto it = std::min_element(raised.begin(), raised.end(), [](const RaisedUi& a, const RaisedUi& b) {
            return a.node->runtime().raised < b.node->runtime().raised;
        });
        RaisedUi next = std::move(*it);
        // Erased before drawing, since the later push_back calls could invalidate the iterator.
        raised.erase(it);
        // Drawn as the panel itself: its own stamp must not defer it again.
        Node& n = *next.node;
        std::vector<RaisedUi> inner;
        drawUi(n, next.up, k, renderer, focused, out, inner);
        for (auto& r : inner) raised.push_back(std::move(r));
    }
}

}  // namespace

// Appends either the world or the UI, never both, and keeps what the list already holds, so the
// order of the calls decides which lies on top.
void appendDrawList(Scene& scene, Renderer& renderer, Node* focused, DrawList& out, bool world) {
    if (world) {
        std::vector<WorldItem> items;
        Inherit none;
        for (auto& r : scene.roots())
            if (r->space() == Space::World)
                collectWorld(*r, {0, 0}, {1, 1}, 0, 0, none, scene.camera(), renderer, items);
        // Order counts across all roots, not within one parent; equal orders fall back to seq,
        // lower first.
        std::stable_sort(items.begin(), items.end(), [](const WorldItem& a, const WorldItem& b) {
            return a.order != b.order ? a.order < b.order : a.seq < b.seq;
        });
        for (auto& it : items)
            for (auto& c : it.cmds.cmds) out.cmds.push_back(std::move(c));
        return;
    }
    Inherit none;
    float k = scene.canvasScale();
    std::vector<RaisedUi> raised;
    for (auto& r : scene.roots()) {
        if (r->space() != Space::UI) continue;
        if (r->runtime().raised)
            raised.push_back({r.get(), none});
        else
            drawUi(*r, none, k, renderer, focused, out, raised);
    }
    drawRaised(k, renderer, focused, out, raised);
}

}  // namespace tw
