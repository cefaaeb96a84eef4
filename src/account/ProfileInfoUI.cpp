/*
 * Shows the logged-in account's name and picture, or the locally kept ones when nobody is logged
 * in; experience and level come from Config in both cases. awake looks the parts up by prop, start
 * hooks updateUI to the AccountManager and draws once, and later redraws arrive through that hook.
 * A part that was not found stays null and is skipped.
 */
#include "account/ProfileInfoUI.h"

#include "account/AccountManager.h"
#include "account/AvatarLoader.h"
#include "account/OwnAvatar.h"
#include "engine/Scene.h"
#include "state/Config.h"

namespace tw {

TW_REGISTER_CONTROLLER(ProfileInfoUI);

namespace {

// Null when the props are not an object, the prop is absent, or no node name was given.
Node* part(Controller& c, const char* prop) {
    std::string name = c.props().is_object() ? c.props().value(prop, std::string()) : std::string();
    return name.empty() ? nullptr : c.scene().find(name);
}

}  // namespace

const std::string& ProfileInfoUI::avatarSprite() { return OwnAvatar::avatarSprite(); }

void ProfileInfoUI::awake() {
    if (Node* a = part(*this, "avatarLoader")) avatarLoader = a->controller<AvatarLoader>();
    expLine = part(*this, "expLine");
    usernameTxt = part(*this, "usernameTxt");
    expTxt = part(*this, "expTxt");
    levelTxt = part(*this, "levelTxt");
}

void ProfileInfoUI::start() {
    if (AccountManager::instance)
        AccountManager::instance->setProfileView([] {
            // Nothing is captured: the view is looked up on each call, so a null instance makes
            // the callback do nothing.
            if (instance) instance->updateUI();
        });
    updateUI();
}

void ProfileInfoUI::updateUI() {
    AccountManager* am = AccountManager::instance;
    const bool logined = am && AccountManager::isLogined();
    // Names come from the server or the store: drawn as typed, never as markup.
    if (usernameTxt) usernameTxt->setPlainText(logined ? am->getUsername() : Config::getUsername());
    if (avatarLoader) {
        if (logined)
            avatarLoader->setAvatarURL(am->getAvatarURL(), true);
        else
            avatarLoader->setAvatarURL(Config::getUserAvatarURL(), false);
    }
    const int next = Config::calculateNextLevel();
    // With 50 experience and a next of 200 the bar is scaled to 0.25; a next of 0 or less draws an
    // empty bar instead of dividing by it.
    const float fill = next > 0 ? static_cast<float>(Config::exp()) / static_cast<float>(next) : 0.0f;
    if (expLine) expLine->setScale(Vec2{fill, 1.0f});
    if (expTxt) expTxt->setText(std::to_string(Config::exp()));
    if (levelTxt) levelTxt->setText("Lv." + std::to_string(Config::levelExp()));
}

void ProfileInfoUI::reloadAvatar() {
    if (avatarLoader && AccountManager::instance)
        avatarLoader->setAvatarURL(AccountManager::instance->getAvatarURL(), true);
}

}  // namespace tw
