#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace tw {

// What the command line asked for.
struct AppOptions {
    bool headless = false;
    bool drive = false;
    bool fullscreen = false;
    std::string dataDir;  // empty: TWINLINE_DATA_DIR, then the XDG data folder
    int width = 1280, height = 720;
    std::string lang;
    std::string scene = "Title";
    std::string screenshot;   // write one picture and exit
    int frames = 30;          // frames to run before the screenshot
    int quitAfterFrames = 0;  // > 0: the window closes itself after that many frames
    std::optional<uint64_t> seed;
    bool softwareRenderer = false;
    bool verbose = false;
    std::string server;  // --server: an address, "local" or "none"; empty: chosen (ServerChoice)
    // Reminders: show one that fired and exit; or start as opened from one.
    std::optional<int> showNotification;
    std::optional<int> openedFromNotification;
    std::string notificationData;
    std::string writeIcon;  // write the app icon as a PNG and exit
    int iconSize = 256;
    bool iconFullBleed = false;  // the square icon that launchers cut to their own shape
};

// Parses argv. Returns an exit code when the program should stop at once (--help, --version,
// a bad flag); nothing when it should run.
std::optional<int> parseAppOptions(int argc, char** argv, AppOptions& out);

// "1280x720" → 1280, 720; false on anything else (sides 16 … 16384).
bool parseSize(const std::string& text, int& w, int& h);

}  // namespace tw
