/*
 * Looks up advertising settings in two steps, scene props first and build settings second.
 */
#include "rewards/AdIds.h"

#include "state/Settings.h"

namespace tw {

std::string adSetting(const nlohmann::json& props, const char* prop, const char* settingKey,
                      const std::string& def) {
    if (props.is_object()) {
        auto it = props.find(prop);
        // A prop of another type is passed over, but an empty string counts as given and hides the
        // build setting.
        if (it != props.end() && it->is_string()) return it->get<std::string>();
    }
    return Settings::getString(settingKey, def);
}

bool adSettingBool(const nlohmann::json& props, const char* prop, const char* settingKey, bool def) {
    if (props.is_object()) {
        auto it = props.find(prop);
        if (it != props.end() && it->is_boolean()) return it->get<bool>();
    }
    return Settings::getBool(settingKey, def);
}

}  // namespace tw
