#include "account/AccountRestoreUI.h"

#include "account/AccountGUI.h"
#include "account/AccountManager.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "menus/MenuSounds.h"
#include "menus/TitleCanvasHandler.h"

namespace tw {

TW_REGISTER_CONTROLLER(AccountRestoreUI);

void AccountRestoreUI::awake() {
    scene().bindHandler("AccountRestoreUI.ClickUseServer", [this](const ClickEvent&) { ClickUseServer(); });
    scene().bindHandler("AccountRestoreUI.ClickUserLocal", [this](const ClickEvent&) { ClickUserLocal(); });
    registerChoiceView();
}

void AccountRestoreUI::registerChoiceView() {
    if (!AccountManager::instance) return;
    AccountManager::instance->setDataChoiceView([](const nlohmann::json&) {
        menuSound::touch();
        if (AccountGUI::instance)
            AccountGUI::instance->showOptionBox();
        else if (instance)
            instance->node().setActive(true);
    });
}

void AccountRestoreUI::ClickUseServer() {
    node().setActive(false);
    menuSound::touch();
    if (AccountManager::instance) AccountManager::instance->restoreUserData();
    if (TitleCanvasHandler::instance) TitleCanvasHandler::instance->updateUIRuby();
    if (AccountGUI::instance) {
        AccountGUI::instance->showAccountInfoBox();
        AccountGUI::instance->reloadAvatar();
    }
}

void AccountRestoreUI::ClickUserLocal() {
    node().setActive(false);
    menuSound::touch();
    if (AccountManager::instance) AccountManager::instance->saveDataToServer(false);
}

}  // namespace tw
