#pragma once
#include <string>

namespace tw {

// The player's own downloaded avatar picture (a resource path), shared by every avatar control
// for the rest of the run: ProfileInfoUI::avatarSprite. Empty until the first download; a new
// run (the driver's "start") starts empty again.
struct OwnAvatar {
    static const std::string& avatarSprite();
    static void setAvatarSprite(const std::string& picture);
};

}  // namespace tw
