#pragma once
#include <cstddef>
#include <string>

#include "engine/Controller.h"
#include "engine/Node.h"

namespace tw {

// The picture control of every avatar on screen. An avatar value is "0" or empty for none
// (the picture "avatar/0"), one or two characters for a built-in picture ("avatar/7"), and
// anything longer for an address the picture is downloaded from (http or https only).
// The image it draws on is the child named by props "avatarImg", else its own object.
class AvatarLoader : public Controller {
public:
    // Downloads larger than this are refused (a player's picture, not a wallpaper).
    static constexpr size_t kMaxDownloadBytes = size_t(2) << 20;

    void awake() override;

    void setAvatarURL(const std::string& url, bool gameOwner);

    Node* avatarImg = nullptr;
    std::string _avatarURL = "0";
    bool _isGameOwner = false;

    // Downloads started and not yet answered by this control (for tests and the driver).
    int downloadsInFlight() const { return _inFlight; }
    int downloadsStarted() const { return _started; }

private:
    void _loadImage(const std::string& loadedURL);
    void _showResource(const std::string& path);
    void _showPicture(const std::string& picture);

    int _inFlight = 0;
    int _started = 0;
};

// True for an address the avatar download may fetch: http:// or https:// (any case).
bool isDownloadableAvatarURL(const std::string& url);

}  // namespace tw
