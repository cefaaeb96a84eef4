#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace tw::test {

// The real twinline-server of this test program: started on first use, stopped at the end.
const std::string& realServerUrl();

// A form POST straight to that server (not through the game); the parsed answer, or null when
// it gave no 2xx answer.
nlohmann::json serverPost(const std::string& path,
                          const std::vector<std::pair<std::string, std::string>>& form,
                          const std::string& token = "");

// A fresh account made on the server directly: its "data" (user_id, token, ...).
nlohmann::json registerOnServer(const std::string& name, const std::string& password = "secret-pass");

// A user name no other test of this run uses.
std::string uniqueName(const std::string& stem);

}  // namespace tw::test
