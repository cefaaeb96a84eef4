#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tw {

// The player's own downloaded avatar picture (a resource path), shared by every avatar control
// for the rest of the run: ProfileInfoUI::avatarSprite. Empty until the first download; a new
// run (the driver's "start") starts empty again.
struct OwnAvatar {
    static const std::string& avatarSprite();
    static void setAvatarSprite(const std::string& picture);
    // The own picture's download while it runs: other own avatar controls wait for it rather
    // than fetch it again (a login shows the avatar on the account box and the profile at once).
    // begin() is false when one already runs, and the control (a node id) is told with it.
    static bool beginDownload(uint64_t waiter);
    // Ends the download; returns the controls that waited for it.
    static std::vector<uint64_t> endDownload();
};

}  // namespace tw
