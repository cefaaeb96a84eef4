/*
 * Runs the main loop over two scenes: the current one, replaced on loading, and a persistent one
 * that outlives the change. Each step starts the clocks, runs posted tasks, turns queued input
 * into clicks and text, advances timers, updates controllers, animates, frees destroyed nodes and
 * finally carries out a pending load. Requests made by game code during a frame are mostly
 * recorded and acted on later in the step: destruction goes through _toDestroy, a scene change
 * through _pendingScene. This keeps node pointers held by the running loops valid. Drawing is
 * separate and depends on _dirty, which render() clears.
 */
#include "engine/Engine.h"

#include <spdlog/spdlog.h>

#include <cstdlib>
#include <unordered_map>

#include "engine/AppForeground.h"
#include "engine/Controller.h"
#include "engine/EngineParts.h"
#include "engine/NodeRuntime.h"
#include "engine/SceneBuilder.h"
#include "engine/SceneFile.h"
#include "engine/Services.h"

namespace tw {

namespace {
Engine* g_engine = nullptr;

// Works from the children up, so a parent's onDestroy runs after those of its whole subtree. A
// controller still shown gets onDisable first, which keeps each onEnable paired. Nothing is freed
// here; the callers do that afterwards.
void callOnDestroy(Engine& e, Node& n) {
    for (auto& c : n.ownedChildren()) callOnDestroy(e, *c);
    for (auto& c : n.controllers()) {
        if (c->shown()) {
            c->setShown(false);
            c->onDisable();
        }
        // Nobody reaches a controller through what it provided once it goes.
        e.interfaces().dropOwner(c.get());
        c->onDestroy();
    }
}

void collectTree(Node& n, std::vector<Node*>& out) {
    out.push_back(&n);
    for (auto& c : n.ownedChildren()) collectTree(*c, out);
}

void forgetTree(Engine& e, Node& n) {
    for (auto& c : n.ownedChildren()) forgetTree(e, *c);
    e.forgetNode(n);
}

// Marks the whole subtree at once, so a later requestDestroy on a descendant returns early instead
// of queueing it a second time.
void markTreeDestroyed(Node& n) {
    n.markDestroyed();
    for (auto& c : n.ownedChildren()) markTreeDestroyed(*c);
}

// Two passes: forgetting starts after the last onDestroy, so timers, requests or sounds that an
// onDestroy starts for a node of this scene are cancelled as well.
void teardown(Engine& e, Scene& s) {
    for (auto& r : s.roots()) callOnDestroy(e, *r);
    for (auto& r : s.roots()) forgetTree(e, *r);
}

// Pre-order list of visible nodes that carry controllers.
void collectUpdatable(Node& n, std::vector<Node*>& out) {
    // A hidden or destroyed node cuts off its whole subtree, so controllers below it neither start
    // nor update, even if their own node is active.
    if (!n.activeSelf() || n.isDestroyed()) return;
    if (!n.controllers().empty()) out.push_back(&n);
    for (auto& c : n.ownedChildren()) collectUpdatable(*c, out);
}
}  // namespace

Engine::Engine(EngineConfig config, Renderer& renderer, AudioOut& audio)
    : _config(std::move(config)),
      _renderer(&renderer),
      _audio(&audio),
      _w(_config.width),
      _h(_config.height) {
    if (g_engine) spdlog::error("a second engine was created while one is live");
    g_engine = this;
    _scene = std::make_unique<Scene>(*this, "");
    _persistent = std::make_unique<Scene>(*this, "(persistent)");
    _scene->camera().setScreenSize(_w, _h);
    _persistent->camera().setScreenSize(_w, _h);
    // A loader installed beforehand stays in place; the destructor likewise clears the entry only
    // if it points to this engine.
    if (!Services::scenes) Services::scenes = this;
}

Engine::~Engine() {
    // Both scenes are torn down before either is freed, and while g_engine is still set, so an
    // onDestroy can still use Engine::get() and reach nodes of both.
    teardown(*this, *_scene);
    teardown(*this, *_persistent);
    _scene.reset();
    _persistent.reset();
    _timers.clear();
    if (Services::scenes == this) Services::scenes = nullptr;
    if (g_engine == this) g_engine = nullptr;
}

Engine& Engine::get() {
    if (!g_engine) {
        spdlog::critical("Engine::get() with no engine");
        std::abort();
    }
    return *g_engine;
}

Engine* Engine::current() { return g_engine; }

// Only records the name; step() does the load at its end. With several calls in one frame the last
// name wins.
void Engine::loadScene(const std::string& name) {
    _pendingScene = name;
    _hasPending = true;
}

std::string Engine::currentSceneName() const { return _scene->name(); }

bool Engine::loadSceneNow(const std::string& name, std::string& error) {
    // Cleared before the teardown, so a loadScene() made by an onDestroy or by a waking controller
    // stays pending for the end of a later step.
    _hasPending = false;
    noteAnimation();
    teardown(*this, *_scene);
    _scene.reset();
    _pressedId = 0;
    _worldPress = false;
    _toDestroy.clear();
    _input.focus(nullptr);
    // The new scene is installed before it is built, so controllers that wake during the build
    // already find it through scene(), and _flushDestroyed() can index it.
    _scene = std::make_unique<Scene>(*this, name);
    _scene->camera().setScreenSize(_w, _h);
    _dirty = true;
    if (!_buildScene(*_scene, name, error)) {
        // A build can fail after controllers have woken, for instance in the handler check, so
        // they get their onDestroy before an empty scene takes over.
        teardown(*this, *_scene);
        _scene = std::make_unique<Scene>(*this, name);
        _scene->camera().setScreenSize(_w, _h);
        spdlog::error("{}", error);
        return false;
    }
    spdlog::info("scene '{}' loaded", name);
    return true;
}

// Returns false with error set at the first failing stage and leaves the half-built scene to
// loadSceneNow(). Camera entries are optional: a missing one keeps the camera's present value, as
// does a background that does not parse.
bool Engine::_buildScene(Scene& scene, const std::string& name, std::string& error) {
    SceneData data;
    if (!_config.scenes) {
        error = "scene '" + name + "': the engine was given no scene source";
        return false;
    }
    if (!readSceneData(*_config.scenes, name, data, error)) return false;
    scene.setFile(data.file);
    scene.setReferenceSize({data.reference[0], data.reference[1]});
    if (data.tallReference.size() == 2)
        scene.setTallReferenceSize({data.tallReference[0], data.tallReference[1]});
    Camera& cam = scene.camera();
    if (data.camera.contains("center")) cam.setCenter({data.camera["center"][0], data.camera["center"][1]});
    if (data.camera.contains("viewHeight")) cam.setViewHeight(data.camera["viewHeight"]);
    if (data.camera.contains("minViewWidth")) cam.setMinViewWidth(data.camera["minViewWidth"]);
    if (data.camera.contains("background"))
        cam.setBackground(
            parseColor(data.camera["background"].get<std::string>()).value_or(cam.background()));
    scene.setTemplates(data.templates);
    SceneBuilder builder(scene);
    if (!builder.buildAll(data, error)) return false;
    // Waking comes after buildAll(), so a controller can look up objects that stand later in the
    // scene data.
    builder.wakeControllers();
    if (!SceneBuilder::checkHandlers(scene, data, error)) return false;
    // Frees what controllers destroyed while waking, so no clip is prepared for a node that is
    // already gone.
    _flushDestroyed();
    scene.forEach([&](Node& n) {
        if (!n.audio().clip.empty()) _audio->prepare(n.audio().clip);
    });
    return true;
}

void Engine::keepAcrossScenes(Node* node) {
    if (!node || &node->scene() == _persistent.get()) return;
    noteAnimation();
    while (node->parent()) node->setParent(nullptr);
    // Ownership moves from the old scene's roots to the persistent scene's. The node object itself
    // stays the same, so pointers to it remain valid.
    auto owned = node->scene().releaseRoot(node);
    if (owned) _persistent->adoptRoot(std::move(owned));
}

// Sizes below 1 become 1, which keeps aspect() from dividing by zero when a window reports a
// height of 0.
void Engine::setScreenSize(int w, int h) {
    _w = w > 0 ? w : 1;
    _h = h > 0 ? h : 1;
    _scene->camera().setScreenSize(_w, _h);
    _persistent->camera().setScreenSize(_w, _h);
    _dirty = true;
}

void Engine::step(float realDt) {
    // A negative step counts as 0, so neither clock runs backwards.
    if (realDt < 0) realDt = 0;
    _time.beginFrame(realDt);
    _input.beginFrame();
    _tasks.runPending();
    _dispatchInput();
    _timers.advance(_time.deltaTime(), realDt);
    // The scaled delta was fixed in beginFrame(): with realDt 0.02 and scale 0.5 it is 0.01. A
    // task, click or timer that changes the scale therefore affects the next frame, not this one.
    float dt = _time.deltaTime();
    _updateScene(*_persistent, dt);
    _updateScene(*_scene, dt);
    // States stand still while game time does (time scale 0); tweens may run in real time.
    if ((_animationsLive & kTweensLive) || ((_animationsLive & kStatesLive) && dt > 0)) {
        // Cleared first: a state the walk starts (a "next" state) notes itself again.
        _animationsLive = 0;
        const unsigned kept = animateScene(*_persistent, dt, realDt);
        const unsigned live = animateScene(*_scene, dt, realDt);
        _animationsLive |= kept | live;
    }
    _audio->update(realDt);
    _flushDestroyed();
    // Rects stay current for game code and hit tests; only changes cost a layout.
    if (_dirty) {
        // Layout leaves _dirty set, since render() still has to draw the change; until it does,
        // each step lays out again.
        layoutUi(*_persistent);
        layoutUi(*_scene);
    }
    if (_hasPending) {
        // Copied because loadSceneNow() takes the name by reference, and an onDestroy during its
        // teardown may call loadScene() and overwrite _pendingScene.
        std::string name = _pendingScene, error;
        if (!loadSceneNow(name, error)) {
            _loadError = error;
            quit(2);
        }
    }
}

void Engine::_updateScene(Scene& s, float dt) {
    // Works on a snapshot of raw pointers, which stay valid because nodes are freed later, in
    // _flushDestroyed(). A node added to this scene during the walk gets its first update next
    // frame.
    std::vector<Node*> nodes;
    for (auto& r : s.roots()) collectUpdatable(*r, nodes);
    for (Node* n : nodes) {
        // Controllers may be added while we run; index, do not iterate.
        for (size_t i = 0; i < n->controllers().size(); ++i) {
            // Checked again for each controller, since the one before it may have hidden or
            // destroyed the node.
            if (n->isDestroyed() || !n->isVisible()) break;
            Controller* c = n->controllers()[i].get();
            if (!c->started()) {
                // Marked before the call, so start() runs once even if it hides its own node. In
                // that case the first update waits until the node is visible again.
                c->markStarted();
                c->start();
                if (n->isDestroyed() || !n->isVisible()) break;
            }
            c->update(dt);
        }
        if (_hasPending) return;  // the scene goes at the end of this frame anyway
    }
}

void Engine::_dispatchInput() {
    auto events = _input.takeQueue();
    if (events.empty()) return;
    // Hit tests read the laid-out rects, so changes made since the last layout, such as by the
    // tasks just run, must be applied first.
    layoutUi(*_persistent);
    layoutUi(*_scene);
    auto uiHit = [&](Vec2 p) {
        // The persistent scene is asked first because its UI is appended last in buildDrawList().
        Node* n = _persistent->uiHitTest(p);
        return n ? n : _scene->uiHitTest(p);
    };
    auto findNode = [&](NodeId id) {
        Node* n = _scene->findById(id);
        return n ? n : _persistent->findById(id);
    };
    for (auto& e : events) {
        switch (e.type) {
            case Input::EventType::PointerDown: {
                _input.setPointer(e.pos);
                Node* hit = uiHit(e.pos);
                if (hit) {
                    _worldPress = false;
                    bool control = hit->kind() == NodeKind::Button || hit->kind() == NodeKind::Toggle ||
                                   hit->kind() == NodeKind::Input;
                    // The press is kept as an id, not a pointer, because the node may be freed
                    // before the release. A hit on a plain or disabled element stores 0, so the UI
                    // swallows the press and neither a click nor a world release follows.
                    _pressedId = control && hit->interactable() ? hit->id() : 0;
                    if (_input.focusedInput() && _input.focusedInput() != hit) _input.focus(nullptr);
                } else {
                    _pressedId = 0;
                    _worldPress = true;
                    _input.focus(nullptr);
                    _input.setWorldDown(e.pos);
                }
                break;
            }
            case Input::EventType::PointerUp: {
                _input.setPointer(e.pos);
                if (_pressedId) {
                    Node* pressed = findNode(_pressedId);
                    _pressedId = 0;
                    // A click needs press and release on the same node; sliding off before letting
                    // go cancels it.
                    if (pressed && uiHit(e.pos) == pressed && pressed->isVisible() && pressed->interactable())
                        pressed->click();
                } else if (_worldPress) {
                    _worldPress = false;
                    _input.setWorldUp(e.pos);
                }
                break;
            }
            case Input::EventType::PointerMove:
                _input.setPointer(e.pos);
                break;
            case Input::EventType::Back:
                _input.setBack();
                break;
            case Input::EventType::Text: {
                Node* f = _input.focusedInput();
                if (!f || !f->interactable()) break;
                std::string t = f->text();
                for (size_t i = 0; i < e.text.size();) {
                    unsigned char c = e.text[i];
                    // The lead byte gives the length of the UTF-8 character: 0xC3 >> 5 is 6, so
                    // "é" takes 2 bytes. Text is added by whole characters, so the limit never
                    // splits one.
                    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
                    size_t count = 0;
                    for (unsigned char x : t)
                        if ((x & 0xC0) != 0x80) ++count;
                    // The limit counts characters, not bytes; 0 or less means no limit. With "ab"
                    // in the field and a limit of 3, typing "cdé" gives "abc" and the rest is
                    // dropped.
                    if (f->maxLength() > 0 && int(count) >= f->maxLength()) break;
                    t += e.text.substr(i, len);
                    i += len;
                }
                f->setText(t);
                break;
            }
            case Input::EventType::Backspace: {
                Node* f = _input.focusedInput();
                if (!f || f->text().empty()) break;
                std::string t = f->text();
                // Steps back over continuation bytes to the lead byte: for "aé" (61 C3 A9) i goes
                // from 2 to 1, and erasing from there leaves "a".
                size_t i = t.size() - 1;
                while (i > 0 && (static_cast<unsigned char>(t[i]) & 0xC0) == 0x80) --i;
                t.erase(i);
                f->setText(t);
                break;
            }
            case Input::EventType::Enter: {
                Node* f = _input.focusedInput();
                Node* next = f && !f->nextInput().empty() ? f->scene().find(f->nextInput()) : nullptr;
                // A next field that is hidden or disabled is not skipped over; Enter then falls
                // through to the submit handler, if there is one.
                if (next && next->kind() == NodeKind::Input && next->isVisible() && next->interactable()) {
                    _input.focus(next);
                } else if (f && !f->onSubmitName().empty())
                    f->scene().callHandler(f->onSubmitName(), f, nlohmann::json::array());
                break;
            }
        }
        // The queue was already taken, so the remaining events are dropped and do not reach the
        // scene that comes next.
        if (_hasPending) break;
    }
    // No blanket redraw: focus changes and typed text mark the screen themselves, and a mouse
    // moving over an idle screen must not cost a frame.
}

void Engine::setHidden(bool hidden) {
    if (hidden == _hidden) return;
    _hidden = hidden;
    _audio->suspend(hidden);
    if (hidden) reportGoingToBackground();
}

// Queues just the top node, as its subtree is freed with it. The nodes stay in memory, marked as
// destroyed, until _flushDestroyed().
void Engine::requestDestroy(Node* node) {
    if (!node || node->isDestroyed()) return;
    markTreeDestroyed(*node);
    _toDestroy.push_back(node->id());
    _dirty = true;
}

void Engine::syncShown(Node& node, bool withChildren) {
    // A snapshot: the calls may show, hide, create or destroy objects; those sync themselves.
    // Pointers stay valid, since nodes are freed only at the end of the frame.
    std::vector<Node*> nodes;
    if (withChildren)
        collectTree(node, nodes);
    else
        nodes.push_back(&node);
    for (Node* n : nodes) {
        for (size_t i = 0; i < n->controllers().size(); ++i) {
            Controller* c = n->controllers()[i].get();
            if (!c->isAwake()) continue;
            const bool visible = n->isVisible();
            if (visible == c->shown()) continue;
            // Set before the callback, so a nested syncShown() from inside it sees the new state
            // and does not repeat the call.
            c->setShown(visible);
            if (visible)
                c->onEnable();
            else
                c->onDisable();
        }
    }
}

// Cuts the ties other services hold to a node about to be freed. forgetTree() calls it for each
// node of a subtree, as it does not descend itself.
void Engine::forgetNode(Node& node) {
    _timers.cancelOwner(node.id());
    if (Services::http) Services::http->cancelOwner(node.id());
    if (node.kind() == NodeKind::Audio || !node.audio().clip.empty()) _audio->stop(node.id());
    _input.forget(&node);
    if (_pressedId == node.id()) _pressedId = 0;
}

void Engine::_flushDestroyed() {
    // Repeats because an onDestroy may request further destructions; these land in the emptied
    // _toDestroy and are handled in the next round.
    while (!_toDestroy.empty()) {
        auto ids = std::move(_toDestroy);
        _toDestroy.clear();
        std::unordered_map<NodeId, Node*> index;
        auto indexScene = [&](Scene& s) { s.forEach([&](Node& n) { index[n.id()] = &n; }); };
        indexScene(*_scene);
        indexScene(*_persistent);
        for (NodeId id : ids) {
            auto it = index.find(id);
            // The id is gone if the node was already freed along with an ancestor handled earlier
            // in this round.
            if (it == index.end()) continue;
            Node* n = it->second;
            callOnDestroy(*this, *n);
            forgetTree(*this, *n);
            // Drop the whole subtree from the index: its pointers die with it.
            std::function<void(Node&)> unindex = [&](Node& x) {
                index.erase(x.id());
                for (auto& c : x.ownedChildren()) unindex(*c);
            };
            unindex(*n);
            // Takes the node from its parent, or from its scene's roots if it has none; the
            // subtree is freed when owned goes out of scope at the end of this pass.
            std::unique_ptr<Node> owned =
                n->parent() ? n->parent()->detachChild(n) : n->scene().releaseRoot(n);
        }
        _dirty = true;
    }
}

void Engine::buildDrawList(DrawList& out) {
    layoutUi(*_scene);
    layoutUi(*_persistent);
    out.width = _w;
    out.height = _h;
    out.clear = _scene->camera().background();
    out.cmds.clear();
    Node* focused = _input.focusedInput();
    // The order is the current scene's world, then its UI, then the persistent UI. The persistent
    // scene gets no world pass, so world objects kept there are not drawn.
    appendDrawList(*_scene, *_renderer, focused, out, true);
    appendDrawList(*_scene, *_renderer, focused, out, false);
    appendDrawList(*_persistent, *_renderer, focused, out, false);
}

bool Engine::render(bool force) {
    if (!_dirty && !force) return false;
    DrawList list;
    buildDrawList(list);
    _renderer->render(list);
    _dirty = false;
    ++_draws;
    return true;
}

// Builds its own list and leaves _dirty and the draw count alone, so a pending redraw still takes
// place.
bool Engine::screenshot(const std::string& path, std::string& error) {
    DrawList list;
    buildDrawList(list);
    return _renderer->screenshot(list, path, error);
}

}  // namespace tw
