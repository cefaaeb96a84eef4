#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Node.h"

namespace tw {

class Scene;
struct SceneData;

// Turns checked object definitions into nodes. Controllers are attached but not woken: the
// caller wakes the whole batch with wakeControllers() once every object of it exists.
class SceneBuilder {
public:
    explicit SceneBuilder(Scene& scene) : _scene(scene) {}

    // One checked definition (and its nested children) under parent (nullptr: top level).
    Node* build(const nlohmann::json& def, Node* parent, std::string& error);
    // Every object of a scene's files, parents before children.
    bool buildAll(const SceneData& data, std::string& error);
    // Single-instance claim, then awake(), for every controller built so far, in build order.
    void wakeControllers();
    // Every onClick/onSubmit name of the scene's objects and templates must be bound.
    static bool checkHandlers(const Scene& scene, const SceneData& data, std::string& error);

private:
    Node* _build(const nlohmann::json& def, Node* parent, const std::string& file, std::string& error);
    void apply(Node& node, const nlohmann::json& def);
    Scene& _scene;
    std::vector<Node*> _built;  // nodes with controllers, in build order
};

NodeKind kindFromName(const std::string& kind);
const char* kindName(NodeKind kind);

}  // namespace tw
