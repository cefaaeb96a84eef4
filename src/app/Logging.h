#pragma once
#include <string>

namespace tw {

// Log lines go to standard error and to twinline.log in the state folder
// ($XDG_STATE_HOME/twinline, else ~/.local/state/twinline). Returns the log file's path
// (empty when it could not be opened; stderr still works).
std::string setupLogging(bool verbose);

}  // namespace tw
