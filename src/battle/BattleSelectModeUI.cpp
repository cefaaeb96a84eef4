/*
 * Starts matching from the lobby's button and passes on its outcome. A click goes through the
 * login check, then the network check, and only then gives the matching panel a callback that
 * leads to onBattleCallBack(). What the player sees is left to the panel; this class picks the
 * text.
 */
#include "battle/BattleSelectModeUI.h"

#include "account/AccountManager.h"
#include "battle/MatchingDriverState.h"
#include "engine/Scene.h"
#include "lang/Lang.h"
#include "state/Config.h"

namespace tw {

void BattleSelectModeUI::awake() {
    registerMatchingDriverState();
    _matching.find(*this, "lobbyMatchingPanel", "lobbyMatchingInfoTxt", "lobbyMatchingCloseBtn");
    Scene& s = scene();
    s.bindHandler("BattleSelectModeUI.ClickBattle", [this](const ClickEvent&) { ClickBattle(); });
    s.bindHandler("BattleSelectModeUI.ClickCloseMatching", [this](const ClickEvent&) { ClickCloseMatching(); });
}

// A click without a login ends with no text, while a missing connection is answered with one.
void BattleSelectModeUI::ClickBattle() {
    if (!AccountManager::isLogined()) return;
    if (!Config::isConnectedInternet()) {
        _matching.refuse(Lang::text("netowrk_not_found"));
        return;
    }
    _matching.start(*this, [this](bool ok, const std::string& message) { onBattleCallBack(ok, message); });
}

void BattleSelectModeUI::onBattleCallBack(bool isSuccess, const std::string& message) {
    // Fetched before the branches because succeed() is given it as well.
    const std::string failure = Lang::text("network_error_please_check");
    if (isSuccess)
        _matching.succeed(failure);
    else if (AccountManager::isSessionEndedAnswer(nullptr, message))
        _matching.fail(message);  // the player must log in again: no network fault to check
    else
        _matching.fail(failure);  // the lobby's own text for every other failure
}

TW_REGISTER_CONTROLLER(BattleSelectModeUI);

}  // namespace tw
