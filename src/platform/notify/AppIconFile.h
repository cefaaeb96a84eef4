#pragma once
#include <filesystem>
#include <string>

namespace tw {

class ResourceLibrary;

// Writes the game's icon (the drawn "app_icon") as a square PNG, for the desktop's
// notifications and launcher. False with the reason.
bool writeAppIconPng(ResourceLibrary& library, const std::filesystem::path& path, int side,
                     std::string& error, bool fullBleed = false);

// The icon that notifications show: <state folder>/twinline.png.
std::filesystem::path notificationIconPath();

}  // namespace tw
