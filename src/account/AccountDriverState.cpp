/*
 * Gives the driver a JSON snapshot of the account client, built afresh whenever the provider is
 * called.
 */
#include "account/AccountDriverState.h"

#include "account/AccountManager.h"
#include "engine/Driver.h"
#include "engine/Engine.h"

namespace tw {

void registerAccountDriverState() {
    // Repeated calls register the provider just once.
    static bool done = false;
    if (done) return;
    done = true;
    Driver::addStateProvider("account", []() -> nlohmann::json {
        AccountManager* am = AccountManager::instance;
        // Without an account client the whole field is null.
        if (!am) return nullptr;
        nlohmann::json a{{"isLogined", AccountManager::isLogined()},
                         {"userId", am->getUserID()},
                         {"username", am->getUsername()},
                         {"isSendingData", am->_isSendingData},
                         {"statusText", ""}};
        // With no engine or status node, statusText stays "".
        if (Engine* e = Engine::current())
            if (Node* status = e->scene().find("statusTxt")) a["statusText"] = status->plainText();
        return a;
    });
}

}  // namespace tw
