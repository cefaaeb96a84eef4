/*
 * Keeps one parsed JSON object for the whole process and answers typed lookups from it. A lookup
 * first makes sure the object exists, then returns the value, or the caller's default when the key
 * is missing or holds another type. A failed load leaves an empty object behind, so later lookups
 * do not try the asset again.
 */
#include "state/Settings.h"

#include <spdlog/spdlog.h>

#include <cstdint>
#include <optional>

#include "engine/AssetSource.h"
#include "engine/Services.h"

namespace tw {

namespace {

// No value means that no load was tried yet; an empty object counts as loaded.
std::optional<nlohmann::json>& loaded() {
    static std::optional<nlohmann::json> s;
    return s;
}

}  // namespace

bool Settings::load(const AssetSource& assets, std::string_view path) {
    auto& s = loaded();
    s = nlohmann::json::object();
    const std::string where = assets.describe(path);
    const auto text = assets.readText(path);
    if (!text) {
        spdlog::error("settings: cannot read {}; using built-in defaults", where);
        return false;
    }
    // With exceptions off, broken text gives a discarded value, which is not an object and so
    // takes the same exit as valid JSON such as [1].
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (!j.is_object()) {
        spdlog::error("settings: {} is {}; using built-in defaults", where,
                      j.is_discarded() ? "not valid JSON" : "not a JSON object");
        return false;
    }
    s = std::move(j);
    return true;
}

const nlohmann::json& Settings::_ensureLoaded() {
    if (!loaded()) {
        if (Services::assets) {
            load(*Services::assets);
        } else {
            spdlog::error("settings: no asset source is wired; using built-in defaults");
            loaded() = nlohmann::json::object();
        }
    }
    return *loaded();
}

const nlohmann::json& Settings::all() { return _ensureLoaded(); }

std::string Settings::getString(const std::string& key, const std::string& def) {
    const auto& j = _ensureLoaded();
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : def;
}

int Settings::getInt(const std::string& key, int def) {
    const auto& j = _ensureLoaded();
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return def;
    const auto v = it->get<int64_t>();
    // The value is read as 64 bits first, so 3000000000 is seen to be out of range and gives def
    // instead of a wrapped number.
    return v >= INT32_MIN && v <= INT32_MAX ? static_cast<int>(v) : def;
}

bool Settings::getBool(const std::string& key, bool def) {
    const auto& j = _ensureLoaded();
    const auto it = j.find(key);
    return it != j.end() && it->is_boolean() ? it->get<bool>() : def;
}

}  // namespace tw
