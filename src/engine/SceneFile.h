#pragma once
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/AssetSource.h"

namespace tw {

// A scene file and its includes, read and checked for structure (not yet built).
// Every object and template carries "_file": the file it came from, for error messages.
struct SceneData {
    std::string name;
    std::string file;                  // path of the main file
    nlohmann::json camera;             // {"center": [x, y], "viewHeight": h, "background": "#…"}
    std::vector<float> reference;      // [w, h]
    std::vector<float> tallReference;  // [w, h] for screens taller than wide; empty: none
    std::vector<nlohmann::json> objects;
    std::map<std::string, nlohmann::json> templates;
};

// Reads <name>.json from `scenes` and, recursively, its "include" files (paths relative to the
// scene folder, e.g. "panels/pause.json"). False with a message naming the file and the fault:
// missing file, bad JSON, unknown kind or controller type, duplicate object name, unknown
// parent, bad colour or placement value, include cycle.
bool readSceneData(const AssetSource& scenes, const std::string& name, SceneData& out, std::string& error);

// Structure check of one object definition (used by readSceneData and template instancing).
bool checkObjectDef(const nlohmann::json& def, const std::string& file, std::string& error);

}  // namespace tw
