#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tw::wire {

// The answer envelope every request gets: "errorcode" 1 with "data", or 0 with "message".
nlohmann::json okEnvelope(nlohmann::json data = nlohmann::json::object());
nlohmann::json failEnvelope(const std::string& message);

// Compact JSON; invalid UTF-8 that slipped into stored text is replaced, never thrown on.
std::string dumpJson(const nlohmann::json& j);

// An answer as the game reads it. "errorcode" is an integer, as a number or as a string holding
// one; anything but 0 is success, 0 or an absent or unreadable code is failure. "message" reads as
// "" when absent or not a string; "data" is the object sent, or an empty object.
struct Answer {
    bool ok = false;
    std::string message;
    nlohmann::json data = nlohmann::json::object();
};

// Reads a body that should be a JSON object; nullopt when it is not JSON or not an object.
// Never throws, whatever the bytes.
std::optional<Answer> readEnvelope(std::string_view body);

// Parses any JSON text without throwing; a discarded value when it is not JSON.
nlohmann::json parseJsonLenient(std::string_view text);

}  // namespace tw::wire
