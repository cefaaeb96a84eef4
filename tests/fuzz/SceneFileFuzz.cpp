// Scene files: the input is the main file of a scene, read next to a copy of the real scene
// folder so that its includes of the real panels resolve.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "FuzzTempDir.h"
#include "engine/Controller.h"
#include "engine/SceneFile.h"

namespace {

FuzzTempDir& sceneDir() {
    static FuzzTempDir dir;
    return dir;
}

// The game's controllers are not linked here: register every type the real scenes name, so
// that their objects pass the type check and the rest of the file is read.
void collectControllers(const nlohmann::json& j) {
    if (j.is_object()) {
        for (auto& [key, value] : j.items()) {
            if (key == "controller" && value.is_string()) {
                tw::ControllerRegistry::add(value.get<std::string>(),
                                            [] { return std::make_unique<tw::Controller>(); });
            } else if (key == "controllers" && value.is_array()) {
                for (auto& t : value)
                    if (t.is_string())
                        tw::ControllerRegistry::add(t.get<std::string>(),
                                                    [] { return std::make_unique<tw::Controller>(); });
            }
            collectControllers(value);
        }
    } else if (j.is_array()) {
        for (auto& v : j) collectControllers(v);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    namespace fs = std::filesystem;
    fs::path source = fs::path(TWINLINE_SOURCE_DIR) / "assets" / "scenes";
    fs::copy(source, sceneDir().path(), fs::copy_options::recursive);
    for (auto& entry : fs::recursive_directory_iterator(source)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        collectControllers(nlohmann::json::parse(in, nullptr, false, true));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream out(sceneDir().path() / "Fuzz.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    tw::SceneData scene;
    std::string error;
    if (!tw::readSceneData(sceneDir().path().string(), "Fuzz", scene, error) && error.empty()) std::abort();
    return 0;
}
