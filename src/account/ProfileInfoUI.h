#pragma once
#include <string>

#include "engine/Node.h"
#include "engine/SingleInstance.h"

namespace tw {

class AvatarLoader;

// The profile view (ProfileInfoUI::instance): the player's name, avatar, experience bar and
// "Lv." level. Its parts are named by props: "avatarLoader", "expLine", "usernameTxt",
// "expTxt", "levelTxt".
class ProfileInfoUI : public SingleInstance<ProfileInfoUI> {
public:
    void awake() override;
    void start() override;

    void updateUI();
    void reloadAvatar();

    // The player's own downloaded avatar picture, shared for the run ("" until downloaded).
    static const std::string& avatarSprite();

    AvatarLoader* avatarLoader = nullptr;
    Node* expLine = nullptr;
    Node* usernameTxt = nullptr;
    Node* expTxt = nullptr;
    Node* levelTxt = nullptr;
};

}  // namespace tw
