#include "app/WebDriver.h"

#include <nlohmann/json.hpp>

namespace tw {

std::string webDrive(const std::string& command) {
    (void)command;
    return nlohmann::json{{"ok", false}, {"error", "not ready"}}.dump();
}

}  // namespace tw
