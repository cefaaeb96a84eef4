#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace tw {

// Fields of a server answer, read leniently: text is taken from a string, a number or a
// boolean, else ""; an integer from a number or a string holding one, clamped to 32 bits,
// else 0. A missing key or a value that is not an object reads the same way.
std::string jsonText(const nlohmann::json& o, const char* key);
int32_t jsonInt(const nlohmann::json& o, const char* key);

}  // namespace tw
