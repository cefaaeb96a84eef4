/*
 * Owns the node trees of a scene and serves searching, spawning, handler calls and picking on
 * them. Lookups and world picking walk the trees depth first, parents before children, while UI
 * picking rebuilds the drawing order and reads it backwards. New nodes take their id from a
 * counter shared by all scenes and land under a parent or among the roots.
 */
#include "engine/Scene.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "engine/Controller.h"
#include "engine/Engine.h"
#include "engine/NodeRuntime.h"
#include "engine/SceneBuilder.h"

namespace tw {

// A fraction is cut, so 2.7 gives 2; a missing argument or one of another type gives `def`.
int ClickEvent::intArg(size_t i, int def) const {
    if (!args.is_array() || i >= args.size()) return def;
    const auto& v = args[i];
    if (v.is_number()) return v.get<int>();
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    return def;
}

std::string ClickEvent::stringArg(size_t i, const std::string& def) const {
    if (!args.is_array() || i >= args.size()) return def;
    const auto& v = args[i];
    if (v.is_string()) return v.get<std::string>();
    // Only whole numbers become text: 5 gives "5", but 2.5 gives `def`.
    if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
    return def;
}

namespace {
NodeId g_lastId = 0;

void walk(const Node& n, const std::function<void(Node&)>& fn) {
    fn(const_cast<Node&>(n));
    for (auto& c : n.ownedChildren()) walk(*c, fn);
}
}  // namespace

Scene::Scene(Engine& engine, std::string name) : _engine(&engine), _name(std::move(name)) {}

// Destroys the nodes first, while the handlers, templates and camera still exist; members would
// otherwise go in reverse order of declaration.
Scene::~Scene() { _roots.clear(); }

// With a 1280x720 reference, a 1920x1200 screen gives ratios of 1.5 and 1.67; the smaller one is
// taken, and canvasSize() becomes 1280x800. The lower bound keeps canvasSize() from dividing by
// zero.
float Scene::canvasScale() const {
    float sx = _engine->screenWidth() / _reference.x;
    float sy = _engine->screenHeight() / _reference.y;
    return std::max(1e-3f, std::min(sx, sy));
}

Vec2 Scene::canvasSize() const {
    float s = canvasScale();
    return {_engine->screenWidth() / s, _engine->screenHeight() / s};
}

Node* Scene::find(std::string_view name) const {
    for (auto& r : _roots) {
        if (r->name() == name) return r.get();
        if (Node* n = r->find(name)) return n;
    }
    return nullptr;
}

std::vector<Node*> Scene::findByTag(std::string_view tag) const {
    std::vector<Node*> out;
    forEach([&](Node& n) {
        if (n.tag() == tag) out.push_back(&n);
    });
    return out;
}

Node* Scene::findById(NodeId id) const {
    Node* found = nullptr;
    forEach([&](Node& n) {
        if (!found && n.id() == id) found = &n;
    });
    return found;
}

// Iterates the root list in place, so `fn` must not add or release roots.
void Scene::forEach(const std::function<void(Node&)>& fn) const {
    for (auto& r : _roots) walk(*r, fn);
}

Node* Scene::createNode(const std::string& name, NodeKind kind, Node* parent) {
    Space space = parent ? parent->space()
                         : (kind == NodeKind::Sprite || kind == NodeKind::Line || kind == NodeKind::Empty ||
                                    kind == NodeKind::Audio
                                ? Space::World
                                : Space::UI);
    auto node = std::make_unique<Node>(*this, nextId(), name, kind, space);
    Node* n = parent ? parent->addChildNode(std::move(node)) : adoptRoot(std::move(node));
    n->markDirty();
    return n;
}

bool Scene::hasTemplate(const std::string& name) const { return _templates.count(name) != 0; }

Node* Scene::instantiate(const std::string& templateName, Vec2 position, Node* parent) {
    auto it = _templates.find(templateName);
    if (it == _templates.end()) {
        spdlog::error("scene '{}': no template '{}'", _name, templateName);
        return nullptr;
    }
    SceneBuilder b(*this);
    std::string error;
    Node* n = b.build(it->second, parent, error);
    if (!n) {
        spdlog::error("scene '{}': template '{}': {}", _name, templateName, error);
        return nullptr;
    }
    n->setPosition(position);
    // Runs after the position is set, so that controllers wake with the node already in place.
    b.wakeControllers();
    n->markDirty();
    // A controller may destroy the node while waking, and the caller must not receive such a node.
    return n->isDestroyed() ? nullptr : n;
}

Node* Scene::instantiateFor(const std::string& templateName, Vec2 position, float seconds, Node* parent) {
    Node* n = instantiate(templateName, position, parent);
    if (n) n->destroyAfter(seconds);
    return n;
}

void Scene::bindHandler(const std::string& name, Handler handler) {
    if (_handlers.count(name)) spdlog::debug("scene '{}': handler '{}' bound again", _name, name);
    _handlers[name] = std::move(handler);
}

bool Scene::hasHandler(const std::string& name) const { return _handlers.count(name) != 0; }

bool Scene::callHandler(const std::string& name, Node* sender, const nlohmann::json& args) {
    auto it = _handlers.find(name);
    if (it == _handlers.end()) {
        spdlog::error("scene '{}': handler '{}' is not bound", _name, name);
        return false;
    }
    // Copy: the handler may rebind itself or load another scene.
    Handler h = it->second;
    // The event refers to `args` without copying it, so a handler must not keep the event after
    // returning.
    h(ClickEvent{sender, args});
    return true;
}

namespace {
// Orders add up along the parents: order 2 under a parent of order 10 counts as 12.
int effectiveOrder(const Node& n) {
    int o = 0;
    for (const Node* p = &n; p; p = p->parent()) o += p->order();
    return o;
}
}  // namespace

Node* Scene::hitTest(Vec2 world, std::string_view tag) const {
    Node* best = nullptr;
    int bestOrder = 0;
    uint64_t bestSeq = 0;
    forEach([&](Node& n) {
        if (n.space() != Space::World || !n.isVisible()) return;
        // Without a tag, a node needs a fill or a sprite to be hit; with one, the tag alone
        // decides, so a node without a look can be a target.
        if (tag.empty() ? (!n.image().hasFill && n.sprite().empty()) : n.tag() != tag) return;
        if (!n.worldBounds().contains(world)) return;
        int o = effectiveOrder(n);
        uint64_t seq = n.runtime().seq;
        // The highest summed order wins, and on a tie the node created later: at order 12, seq 9
        // beats seq 5.
        if (!best || o > bestOrder || (o == bestOrder && seq > bestSeq)) {
            best = &n;
            bestOrder = o;
            bestSeq = seq;
        }
    });
    return best;
}

Node* Scene::uiHitTest(Vec2 px) const {
    // The drawing order: raised panels after the rest, oldest first.
    std::vector<Node*> order;
    std::vector<Node*> raised;
    // `self` is true only when a raised panel is taken off the waiting list; without it the panel
    // would be put back there forever. An inactive or destroyed node drops its whole subtree.
    std::function<void(Node&, bool)> collect = [&](Node& n, bool self) {
        if (!n.activeSelf() || n.isDestroyed()) return;
        if (!self && n.space() == Space::UI && n.runtime().raised) {
            raised.push_back(&n);
            return;
        }
        if (n.space() == Space::UI) order.push_back(&n);
        for (auto& c : n.ownedChildren()) collect(*c, false);
    };
    for (auto& r : _roots) collect(*r, false);
    // Collecting a panel can add raised panels nested in it, so the minimum is sought afresh each
    // round. Stamps 3 and 7 are collected in that order, which leaves 7 on top.
    while (!raised.empty()) {
        auto it = std::min_element(raised.begin(), raised.end(), [](Node* a, Node* b) {
            return a->runtime().raised < b->runtime().raised;
        });
        Node* next = *it;
        raised.erase(it);
        collect(*next, true);
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Node* n = *it;
        // A modal node ends the search whatever its rectangle: controls above it have been tested
        // by now, and those below stay out of reach.
        if (n->modal()) return n;
        bool control =
            n->kind() == NodeKind::Button || n->kind() == NodeKind::Toggle || n->kind() == NodeKind::Input;
        if (control && n->screenRect().contains(px)) return n;
    }
    return nullptr;
}

Node* Scene::adoptRoot(std::unique_ptr<Node> node) {
    node->rebindScene(*this);
    _roots.push_back(std::move(node));
    return _roots.back().get();
}

// Hands ownership to the caller, or returns null when the node is not a root. The emptied slot is
// erased at once, because the walks dereference every root.
std::unique_ptr<Node> Scene::releaseRoot(Node* node) {
    for (auto it = _roots.begin(); it != _roots.end(); ++it)
        if (it->get() == node) {
            auto out = std::move(*it);
            _roots.erase(it);
            return out;
        }
    return nullptr;
}

}  // namespace tw

namespace tw {
// Increments first, so the first id is 1.
NodeId Scene::nextId() { return ++g_lastId; }
}  // namespace tw
