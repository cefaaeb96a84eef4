/*
 * Builds and runs one object of the retained scene: its place in the tree, its transform, its
 * look, and its controls, sound, animation and controllers. A parent owns its children, or the
 * scene owns a top-level node, and moving a node hands that ownership over. Most setters compare
 * first, store the value and then mark the engine dirty, so repeating a value costs no redraw.
 * Animation and tween values live in the runtime part, which the methods here only set up, while
 * destruction, sound, timers and handlers are passed on to the engine or scene.
 */
#include "engine/Node.h"

#include <spdlog/spdlog.h>

#include <cmath>

#include "engine/Controller.h"
#include "engine/Engine.h"
#include "engine/NodeRuntime.h"
#include "engine/RichText.h"
#include "engine/Scene.h"

namespace tw {

namespace {
uint64_t g_seq = 0;

}  // namespace

Node::Node(Scene& scene, NodeId id, std::string name, NodeKind kind, Space space)
    : _scene(&scene),
      _id(id),
      _name(std::move(name)),
      _kind(kind),
      _space(space),
      _rt(std::make_unique<Runtime>()) {
    // The counter is raised before use, so the first node gets 1 and later nodes get larger
    // numbers. It is a plain integer, so nodes have to be built on one thread.
    _rt->seq = ++g_seq;
    if (kind == NodeKind::Label || kind == NodeKind::Empty || kind == NodeKind::Audio ||
        kind == NodeKind::Line)
        _image.hasFill = false;
}

Node::~Node() {
    // Controllers first: their destructors may still look at the node's children.
    _controllers.clear();
    // Cleared by hand so that the children go while this node's other members, its runtime
    // included, still exist.
    _children.clear();
}

// Returns a copy of the list, so a caller may reparent or add children while looping over it. The
// pointers do not own the nodes.
std::vector<Node*> Node::children() const {
    std::vector<Node*> out;
    out.reserve(_children.size());
    for (auto& c : _children) out.push_back(c.get());
    return out;
}

// Tests a child, then everything below it, before the next sibling: with children A (holding an X)
// and X, a search for X finds the one inside A. Inactive nodes are found too.
Node* Node::find(std::string_view name) const {
    for (auto& c : _children) {
        if (c->_name == name) return c.get();
        if (Node* n = c->find(name)) return n;
    }
    return nullptr;
}

Node* Node::child(std::string_view name) const {
    for (auto& c : _children)
        if (c->_name == name) return c.get();
    return nullptr;
}

void Node::setParent(Node* parent) {
    if (parent == _parent || parent == this) return;
    // The local pointer owns the node between leaving the old place and entering the new one. If
    // the old owner does not hand it over, nothing changes.
    std::unique_ptr<Node> self = _parent ? _parent->detachChild(this) : _scene->releaseRoot(this);
    if (!self) return;
    if (parent)
        parent->addChildNode(std::move(self));
    else
        _scene->adoptRoot(std::move(self));
    markDirty();
    _scene->engine().noteAnimation();  // under a shown parent, a state it was playing goes on
    // Comes after the move, so the engine sees the new chain of parents.
    _scene->engine().syncShown(*this);
}

Node* Node::addChildNode(std::unique_ptr<Node> child) {
    child->_parent = this;
    _children.push_back(std::move(child));
    // The pointer stays good when the vector grows, because only the owning pointers move, not the
    // nodes.
    return _children.back().get();
}

std::unique_ptr<Node> Node::detachChild(Node* child) {
    for (auto it = _children.begin(); it != _children.end(); ++it)
        if (it->get() == child) {
            // Ownership is taken out before the erase, which would otherwise delete the node.
            auto out = std::move(*it);
            _children.erase(it);
            out->_parent = nullptr;
            return out;
        }
    return nullptr;
}

// Each node stores its own scene pointer, so the whole subtree has to be updated.
void Node::rebindScene(Scene& s) {
    _scene = &s;
    for (auto& c : _children) c->rebindScene(s);
}

void Node::setActive(bool active) {
    if (_active == active) return;
    _active = active;
    if (!active) _scene->engine().input().forget(this);
    if (active && _kind == NodeKind::Panel && _space == Space::UI) {
        // One counter serves all panels, so the largest number marks the latest opened. Activating
        // a panel that is already active returns earlier and does not raise it.
        static uint64_t lastRaise = 0;
        _rt->raised = ++lastRaise;
    }
    if (active) _scene->engine().noteAnimation();  // states below it that were playing go on
    markDirty();
    _scene->engine().syncShown(*this);
}

uint64_t Node::raisedAt() const { return _rt->raised; }

bool Node::isVisible() const {
    for (const Node* n = this; n; n = n->_parent)
        if (!n->_active || n->_destroyed) return false;
    return true;
}

Vec2 Node::position() const { return _space == Space::UI ? _ui.pos : _pos; }

void Node::setPosition(Vec2 p) {
    if (_space == Space::UI) {
        if (_ui.pos == p) return;
        _ui.pos = p;
    } else {
        if (_pos == p) return;
        _pos = p;
    }
    markDirty();
}

// Each parent scales, then turns, then shifts the point. With local (1, 0) under a parent at (10,
// 0), scale 2, rotation 90, it becomes (2, 0), then (0, 2), then (10, 2).
Vec2 Node::worldPosition() const {
    if (_space == Space::UI) return _ui.pos;
    Vec2 p = _pos;
    for (const Node* n = _parent; n; n = n->_parent) {
        Vec2 s = n->_scale * n->_rt->animScale;
        p = n->_pos + rotate(p * s, n->_rotation);
    }
    return p;
}

void Node::setWorldPosition(Vec2 p) {
    if (_space == Space::UI || !_parent) return setPosition(p);
    // Undo the parents' transforms, outermost last.
    std::vector<const Node*> chain;
    for (const Node* n = _parent; n; n = n->_parent) chain.push_back(n);
    Vec2 local = p;
    // The chain starts with the nearest parent, so it is walked backwards, and each step reverses
    // worldPosition(): (10, 2) gives (0, 2), then (2, 0), then (1, 0).
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Node* n = *it;
        Vec2 s = n->_scale * n->_rt->animScale;
        local = rotate(local - n->_pos, -n->_rotation);
        // A zero scale cannot be undone, so that coordinate becomes 0 instead of a division by
        // zero.
        local = {s.x != 0 ? local.x / s.x : 0, s.y != 0 ? local.y / s.y : 0};
    }
    setPosition(local);
}

void Node::setScale(Vec2 s) {
    if (_scale == s) return;
    _scale = s;
    markDirty();
}

void Node::setRotation(float degrees) {
    if (_rotation == degrees) return;
    _rotation = degrees;
    markDirty();
}

void Node::setOrder(int order) {
    if (_order == order) return;
    _order = order;
    markDirty();
}

Vec2 Node::size() const { return _space == Space::UI ? _ui.size : _worldSize; }

void Node::setSize(Vec2 size) {
    if (_space == Space::UI) {
        if (_ui.size == size) return;
        _ui.size = size;
    } else {
        if (_worldSize == size) return;
        _worldSize = size;
    }
    markDirty();
}

void Node::setWidth(float w) { setSize({w, size().y}); }

Rect Node::screenRect() const {
    if (_space == Space::UI) return _screenRect;
    const Camera& cam = _scene->camera();
    Rect b = worldBounds();
    // World y points up and screen y down, so the top edge, y + h, gives the rectangle's smallest
    // screen y.
    Vec2 a = cam.worldToScreen({b.x, b.y + b.h});
    float ppu = cam.pixelsPerUnit();
    return {a.x, a.y, b.w * ppu, b.h * ppu};
}

// Scales multiply up to the root, and fabs keeps mirrored nodes positive: size 2 by 1, scale -1,
// parent scale 3 gives 6 by 3. Rotation moves the centre but does not widen the box.
Rect Node::worldBounds() const {
    Vec2 s = _scale * _rt->animScale;
    for (const Node* n = _parent; n; n = n->_parent) s = s * (n->_scale * n->_rt->animScale);
    Vec2 sz{std::fabs(_worldSize.x * s.x), std::fabs(_worldSize.y * s.y)};
    Vec2 c = worldPosition();
    return {c.x - sz.x / 2, c.y - sz.y / 2, sz.x, sz.y};
}

void Node::setSprite(const std::string& path) {
    if (_image.sprite == path) return;
    _image.sprite = path;
    markDirty();
}

void Node::setColor(Color c) {
    if (_kind == NodeKind::Label) return setTextColor(c);
    if (_image.color == c) return;
    _image.color = c;
    markDirty();
}

void Node::setImageLook(const ImageLook& look) {
    _image = look;
    markDirty();
}

void Node::setTextLook(const TextLook& look) {
    _text = look;
    markDirty();
}

void Node::setText(const std::string& text) {
    if (_text.text == text) return;
    _text.text = text;
    markDirty();
}

void Node::setPlainText(const std::string& text) {
    // Both must match: the same text still needs a redraw when it was shown as rich text.
    if (_text.text == text && !_text.richText) return;
    _text.text = text;
    _text.richText = false;
    markDirty();
}

void Node::setRichText(bool on) {
    if (_text.richText == on) return;
    _text.richText = on;
    markDirty();
}

std::string Node::plainText() const { return _text.richText ? stripRichText(_text.text) : _text.text; }

void Node::setTextColor(Color c) {
    if (_text.color == c) return;
    _text.color = c;
    markDirty();
}

void Node::setFontSize(float size) {
    if (_text.fontSize == size) return;
    _text.fontSize = size;
    markDirty();
}

void Node::setLinePoints(std::vector<Vec2> points) {
    _line.points = std::move(points);
    markDirty();
}

void Node::setLinePoint(size_t index, Vec2 p) {
    // Index 3 on an empty list makes four points, the skipped ones at (0, 0).
    if (_line.points.size() <= index) _line.points.resize(index + 1);
    if (_line.points[index] == p) return;
    _line.points[index] = p;
    markDirty();
}

void Node::setLineWidth(float w) {
    _line.width = w;
    markDirty();
}

void Node::setLineColor(Color c) {
    _line.color = c;
    markDirty();
}

void Node::setInteractable(bool on) {
    if (_interactable == on) return;
    _interactable = on;
    markDirty();
}

void Node::setIsOn(bool on, bool notify) {
    if (_isOn != on) {
        _isOn = on;
        markDirty();
    }
    // Handlers run even if the value did not change, and after it is stored, so they read the new
    // state.
    if (notify) {
        if (!_onClick.empty()) _scene->callHandler(_onClick, this, _onClickArgs);
        if (_onClickFn) _onClickFn(*this);
    }
}

void Node::setPassword(bool on) {
    _password = on;
    markDirty();
}

void Node::setPlaceholder(std::string text) {
    _placeholder = std::move(text);
    markDirty();
}

void Node::setOnClickBinding(std::string handler, nlohmann::json args) {
    _onClick = std::move(handler);
    _onClickArgs = std::move(args);
}

void Node::click() {
    if (_kind == NodeKind::Toggle) {
        // Flipped before the handlers run, so they see the new value.
        _isOn = !_isOn;
        markDirty();
    }
    if (_kind == NodeKind::Input) _scene->engine().input().focus(this);
    if (!_onClick.empty()) _scene->callHandler(_onClick, this, _onClickArgs);
    if (_onClickFn) _onClickFn(*this);
}

void Node::play() {
    if (_audio.clip.empty()) return;
    _scene->engine().audio().play(_id, _audio.clip, _audio.volume, _audio.loop);
}

void Node::stop() { _scene->engine().audio().stop(_id); }

bool Node::isPlaying() const { return _scene->engine().audio().isPlaying(_id); }

void Node::addState(const std::string& name, AnimationState state) { _states[name] = std::move(state); }

bool Node::hasState(const std::string& name) const { return _states.count(name) != 0; }

void Node::playState(const std::string& name) {
    auto it = _states.find(name);
    if (it == _states.end()) {
        // The flag belongs to the node, not the name, so a second unknown name is not logged
        // either.
        if (!_rt->loggedUnknownState) {
            spdlog::warn("object '{}' has no animation state '{}'", _name, name);
            _rt->loggedUnknownState = true;
        }
        return;
    }
    const AnimationState& st = it->second;
    _stateName = name;
    // Points into the map, whose entries keep their address when other states are added.
    _rt->state = &st;
    _rt->stateTime = 0;
    // Without a named start, the state begins from the scale shown now, so a change halfway
    // through another state does not jump.
    _rt->startScale = st.fromScale.value_or(_rt->animScale);
    _rt->startAlpha = st.fromAlpha.value_or(_rt->animAlpha);
    // Values the state does not name return to the base look.
    float targetScale = st.scale.value_or(1.0f);
    float targetAlpha = st.alpha.value_or(1.0f);
    if (st.duration <= 0) {
        _rt->animScale = targetScale;
        _rt->animAlpha = targetAlpha;
    } else {
        _rt->animScale = _rt->startScale;
        _rt->animAlpha = _rt->startAlpha;
    }
    // A state with no duration still animates if it pulses.
    _rt->animating = st.duration > 0 || (st.pulsePeriod > 0 && st.pulseAmount != 0);
    if (_rt->animating) _scene->engine().noteAnimation();
    markDirty();
}

void Node::tweenScale(Vec2 from, Vec2 to, float seconds, bool unscaled) {
    _rt->tweening = seconds > 0;
    if (_rt->tweening) _scene->engine().noteAnimation();
    _rt->tweenFrom = from;
    _rt->tweenTo = to;
    _rt->tweenDuration = seconds;
    _rt->tweenElapsed = 0;
    _rt->tweenUnscaled = unscaled;
    // Without a positive duration the node takes the end scale at once. This is the node's own
    // scale, which is multiplied with the state's animated scale.
    setScale(seconds > 0 ? from : to);
}

Controller* Node::attachController(std::unique_ptr<Controller> c) {
    c->attach(this);
    _controllers.push_back(std::move(c));
    return _controllers.back().get();
}

Controller* Node::addController(std::unique_ptr<Controller> c) {
    Controller* raw = attachController(std::move(c));
    // On refusal the whole node is destroyed, not just the controller, and awake() is never called
    // here.
    if (!raw->claimInstance()) {
        spdlog::debug("object '{}': a second single-instance controller destroys its object", _name);
        destroy();
        return nullptr;
    }
    raw->awake();
    raw->markAwake();
    _scene->engine().syncShown(*this);
    return raw;
}

void Node::destroy() {
    if (_destroyed) return;
    _scene->engine().requestDestroy(this);
}

void Node::destroyAfter(float seconds) {
    // The timer is tied to this node's id, since the callback holds a bare pointer to the node.
    _scene->engine().timers().after(
        seconds, [this] { destroy(); }, _id);
}

void Node::markDirty() const { _scene->engine().markDirty(); }

}  // namespace tw
