/*
 * Stores the number of a clicked built-in avatar as the account's avatar value, asks for a save to
 * the server, refreshes the views that show it and closes the panel. A refused number changes
 * nothing and leaves the panel open.
 */
#include "account/AccountAvatarUI.h"

#include <spdlog/spdlog.h>

#include <string>

#include "account/AccountGUI.h"
#include "account/AccountManager.h"
#include "account/ProfileInfoUI.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "menus/MenuSounds.h"
#include "state/Config.h"

namespace tw {

TW_REGISTER_CONTROLLER(AccountAvatarUI);

void AccountAvatarUI::awake() {
    scene().bindHandler("AccountAvatarUI.ClickAvatar",
                        [this](const ClickEvent& e) { ClickAvatar(e.intArg(0)); });
    scene().bindHandler("AccountAvatarUI.ClickCloseMe", [this](const ClickEvent&) { ClickCloseMe(); });
}

void AccountAvatarUI::ClickAvatar(int aIndex) {
    // Built-in avatars have one or two digits; anything else would read as an address.
    if (aIndex < 0 || aIndex > 99) {
        spdlog::warn("avatar button with number {} ignored", aIndex);
        return;
    }
    Config::needUpdateAvatar(true);
    const std::string value = std::to_string(aIndex);
    AccountManager::avatarURLNew(value);
    // Without an account client the choice is still recorded by the two static calls above; only
    // the user record and the save are skipped.
    if (AccountManager* am = AccountManager::instance) {
        am->_user.avatar_url = value;
        am->saveDataToServer(true);
    }
    // Comes after the new value is set, because the account panel asks the account client for it
    // again.
    if (AccountGUI::instance) AccountGUI::instance->reloadAvatar();
    if (ProfileInfoUI::instance) ProfileInfoUI::instance->reloadAvatar();
    ClickCloseMe();
}

void AccountAvatarUI::ClickCloseMe() {
    node().setActive(false);
    menuSound::touch();
}

}  // namespace tw
