#pragma once
#include <string>

namespace tw {

class Engine;
class KeyValueStore;

// The live page's engine and store, for the driver hook (nullptr before the start).
Engine* webEngine();
KeyValueStore* webStore();

// One driver command (a JSON line) against the running page; the JSON answer as text.
std::string webDrive(const std::string& command);

}  // namespace tw
