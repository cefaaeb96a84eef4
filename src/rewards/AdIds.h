#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace tw {

// An id of an advertising provider: the object's prop when the scene gives one, otherwise the
// build setting (assets/settings.json), otherwise `def`.
std::string adSetting(const nlohmann::json& props, const char* prop, const char* settingKey,
                      const std::string& def);
bool adSettingBool(const nlohmann::json& props, const char* prop, const char* settingKey, bool def);

}  // namespace tw
