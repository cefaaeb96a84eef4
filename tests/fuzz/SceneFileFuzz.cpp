// Scene files: the input is the main file of a scene, read beside the real scene folder so that
// its includes of the real panels resolve.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/Controller.h"
#include "engine/SceneFile.h"
#include "platform/resources/FileAssetSource.h"

namespace {

// The real scene folder, with the input as one more main file ("Fuzz.json") held in memory.
class FuzzScenes final : public tw::AssetSource {
public:
    std::string input;
    std::optional<std::vector<uint8_t>> readBytes(std::string_view path) const override {
        auto text = readText(path);
        if (!text) return std::nullopt;
        return std::vector<uint8_t>(text->begin(), text->end());
    }
    std::optional<std::string> readText(std::string_view path) const override {
        if (path == "Fuzz.json") return input;
        return _real.readText(path);
    }
    std::string describe(std::string_view path) const override { return _real.describe(path); }

private:
    tw::FileAssetSource _real{std::string(TWINLINE_SOURCE_DIR) + "/assets/scenes"};
};

FuzzScenes& scenes() {
    static FuzzScenes s;
    return s;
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
    for (auto& entry : fs::recursive_directory_iterator(source)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        collectControllers(nlohmann::json::parse(in, nullptr, false, true));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    scenes().input.assign(reinterpret_cast<const char*>(data), size);
    tw::SceneData scene;
    std::string error;
    if (!tw::readSceneData(scenes(), "Fuzz", scene, error) && error.empty()) std::abort();
    return 0;
}
