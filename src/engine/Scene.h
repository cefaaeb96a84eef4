#pragma once
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Camera.h"
#include "engine/Node.h"

namespace tw {

class Engine;

// What a scene-bound handler receives: the control that was used and the "args" of its
// binding ("onClick": "ClickStart", "args": [0]).
struct ClickEvent {
    Node* sender = nullptr;
    const nlohmann::json& args;
    int intArg(size_t i, int def = 0) const;
    std::string stringArg(size_t i, const std::string& def = "") const;
};
using Handler = std::function<void(const ClickEvent&)>;

// The objects of one loaded scene, its templates, its handlers and its camera.
class Scene {
public:
    Scene(Engine& engine, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return _name; }
    Engine& engine() const { return *_engine; }
    Camera& camera() { return _camera; }
    const Camera& camera() const { return _camera; }

    // The canvas: UI nodes are placed in reference pixels; the canvas scale is the largest
    // that fits the reference size in the screen, and the canvas grows along the other axis.
    Vec2 referenceSize() const { return _reference; }
    void setReferenceSize(Vec2 s) { _reference = s; }
    // Used instead of the reference on screens taller than wide; {0, 0}: none.
    Vec2 tallReferenceSize() const { return _tallReference; }
    void setTallReferenceSize(Vec2 s) { _tallReference = s; }
    float canvasScale() const;  // screen pixels per reference pixel
    Vec2 canvasSize() const;    // in reference pixels

    // ---- finding objects (active or not)
    Node* find(std::string_view name) const;  // first in scene order; nullptr if none
    std::vector<Node*> findByTag(std::string_view tag) const;
    Node* findById(NodeId id) const;
    void forEach(const std::function<void(Node&)>& fn) const;  // depth first, scene order
    const std::vector<std::unique_ptr<Node>>& roots() const { return _roots; }

    // ---- creating objects
    // A bare node; UI kinds default to the UI space unless a parent decides it.
    Node* createNode(const std::string& name, NodeKind kind, Node* parent = nullptr);
    bool hasTemplate(const std::string& name) const;
    // A copy of a template (with its children, looks, states and controllers) at a world
    // position (world templates) or at a canvas position (UI templates), under parent.
    // Unknown template: logs and returns nullptr.
    Node* instantiate(const std::string& templateName, Vec2 position, Node* parent = nullptr);
    // The same, destroyed `seconds` of game time later (spawned effects).
    Node* instantiateFor(const std::string& templateName, Vec2 position, float seconds,
                         Node* parent = nullptr);

    // ---- handlers: controllers bind them in awake(); the load checks every binding
    void bindHandler(const std::string& name, Handler handler);
    bool hasHandler(const std::string& name) const;
    // Runs a handler; false (and a log line) when the name is unbound.
    bool callHandler(const std::string& name, Node* sender, const nlohmann::json& args);

    // ---- picking
    // 2-D ray cast at a world point: the topmost visible world node carrying `tag` whose
    // bounds contain the point (empty tag: any node with a collider or a look).
    Node* hitTest(Vec2 world, std::string_view tag) const;
    // The UI node that takes a press at a screen point: the topmost visible control, or a
    // visible modal node covering it (it swallows the press); nullptr lets it reach the world.
    Node* uiHitTest(Vec2 screenPx) const;

    // ---- engine side
    static NodeId nextId();  // unique over the whole run
    Node* adoptRoot(std::unique_ptr<Node> node);
    std::unique_ptr<Node> releaseRoot(Node* node);
    void setTemplates(std::map<std::string, nlohmann::json> t) { _templates = std::move(t); }
    const std::map<std::string, nlohmann::json>& templates() const { return _templates; }
    void setFile(std::string f) { _file = std::move(f); }
    const std::string& file() const { return _file; }

private:
    Engine* _engine;
    std::string _name, _file;
    Camera _camera;
    Vec2 _reference{1280, 720};
    Vec2 _tallReference{0, 0};
    std::vector<std::unique_ptr<Node>> _roots;
    std::map<std::string, nlohmann::json> _templates;
    std::map<std::string, Handler> _handlers;
};

}  // namespace tw
