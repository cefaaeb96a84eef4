#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tw {

class Engine;
class KeyValueStore;

// The driver commands that act on a running engine (tap, tapCell, click, back, type, state,
// storeGet, storeSet, text, drawList, and those the game registers with engine/Driver.h):
// shared by the headless session and the browser page's hook. Protocol: docs/automation.md.
struct DriverTarget {
    Engine& engine;
    KeyValueStore& store;
    // Runs n frames after a command that changes something; the page passes a no-op, since
    // its own frames follow.
    std::function<void(int)> frames;
    // The clips played since the last state; none when the run records no sounds.
    std::function<std::vector<std::string>()> takeSounds;
};

// An answer that succeeded, with its fields.
nlohmann::json driverOk(nlohmann::json fields = nlohmann::json::object());
// True for the commands runEngineCommand knows, registered ones included.
bool isEngineCommand(const std::string& name);
nlohmann::json runEngineCommand(const std::string& name, const nlohmann::json& cmd, const DriverTarget& target);
// One command line through `dispatch`, with the answer's envelope: "ok" always, "error" when
// false, malformed JSON and fields of the wrong type answered, never thrown.
nlohmann::json driverAnswer(const std::string& line,
                            const std::function<nlohmann::json(const nlohmann::json&)>& dispatch);

}  // namespace tw
