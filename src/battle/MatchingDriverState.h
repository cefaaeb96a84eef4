#pragma once

namespace tw {

// The driver's "matching" state field (the open scene's matching panel: shown, its text, its
// close button, requests sent) and "battleEnd" (the result panel: scores shown, winners,
// reward lines, verdict); each absent while the scene has no such screen.
void registerMatchingDriverState();

}  // namespace tw
