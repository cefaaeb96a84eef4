#pragma once
#include <functional>
#include <string>
#include <vector>

namespace tw {

class Engine;
class KeyValueStore;

// What the driver hook of the page acts on; set once the game has started.
struct WebDriveTarget {
    Engine* engine = nullptr;
    KeyValueStore* store = nullptr;
    std::function<std::vector<std::string>()> takeSounds;
};
void setWebDriveTarget(WebDriveTarget target);

// One driver command (a JSON line) against the running page; the JSON answer as text. The page
// runs its own frames: commands act at once and their effects show from the next frame on.
std::string webDrive(const std::string& command);

}  // namespace tw
