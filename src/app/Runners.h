#pragma once
#include <iosfwd>
#include <string>

#include "app/AppOptions.h"

namespace tw {

// The three ways the program runs; each returns the process exit code.
int runWindowed(const AppOptions& options);
int runScreenshot(const AppOptions& options);
int runDriver(const AppOptions& options, std::istream& in, std::ostream& out);
// A reminder's timer fired: show it, and open the game when the player activates it.
int runShowNotification(const AppOptions& options);
int runWriteIcon(const AppOptions& options);

// Assets: see app/AssetRoot.h.
std::string assetDir();
// Milliseconds since the process started (main() notes the moment).
double msSinceStart();
void markProcessStart();

}  // namespace tw
