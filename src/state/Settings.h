#pragma once
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace tw {

// Build settings read from assets/settings.json (a flat JSON object): link
// addresses and other values that belong to the build, not to the code.
// Loaded once, at first use, unless load() ran before; a missing or broken file
// logs one line and every value falls back to the caller's default.
class Settings {
public:
    Settings() = delete;

    // Replaces the settings by the file's; false (and empty settings) when it
    // cannot be read or is not a JSON object.
    static bool load(const std::filesystem::path& file);
    // settings.json in the asset folder (engine/AssetRoot.h).
    static std::filesystem::path defaultFile();

    static std::string getString(const std::string& key, const std::string& def = "");
    static int getInt(const std::string& key, int def = 0);
    static bool getBool(const std::string& key, bool def = false);
    // The whole object, for values that are not flat.
    static const nlohmann::json& all();

private:
    static const nlohmann::json& _ensureLoaded();
};

}  // namespace tw
