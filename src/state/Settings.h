#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace tw {

class AssetSource;

// Build settings from the asset "settings.json" (a flat JSON object): link addresses and
// other values that belong to the build, not to the code. Loaded once, at first use, from the
// wired asset source, unless load() ran before; a missing or broken file (or no asset source)
// logs one line and every value falls back to the caller's default.
class Settings {
public:
    Settings() = delete;

    static constexpr const char* kAssetPath = "settings.json";

    // Replaces the settings by the asset's; false (and empty settings) when it cannot be read
    // or is not a JSON object.
    static bool load(const AssetSource& assets, std::string_view path = kAssetPath);

    static std::string getString(const std::string& key, const std::string& def = "");
    static int getInt(const std::string& key, int def = 0);
    static bool getBool(const std::string& key, bool def = false);
    // The whole object, for values that are not flat.
    static const nlohmann::json& all();

private:
    static const nlohmann::json& _ensureLoaded();
};

}  // namespace tw
