#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace tw::server {

// The answer envelope every request gets: "errorcode" 1 with "data", or 0 with "message".
nlohmann::json okEnvelope(nlohmann::json data = nlohmann::json::object());
nlohmann::json failEnvelope(const std::string& message);

// Compact JSON; invalid UTF-8 that slipped into stored text is replaced, never thrown on.
std::string dumpJson(const nlohmann::json& j);

}  // namespace tw::server
