/*
 * Connects the mode panel's buttons and the back key to the battle lobby and to matching. Awake
 * looks up the matching panel's parts and binds the click handlers; the clicks then check the
 * login before anything else happens. A battle click goes on to the connection check and starts
 * matching, whose outcome comes back through onBattleCallBack. The visible state of the matching
 * panel decides what the back key does.
 */
#include "battle/SelectModeUI.h"

#include "account/AccountManager.h"
#include "battle/MatchingDriverState.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "lang/Lang.h"
#include "menus/TitleCanvasHandler.h"
#include "state/Config.h"

namespace tw {

void SelectModeUI::awake() {
    registerMatchingDriverState();
    _matching.find(*this, "matchingPanel", "matchingInfoTxt", "matchingCloseBtn");
    Scene& s = scene();
    s.bindHandler("SelectModeUI.ClickShow", [this](const ClickEvent&) { ClickShow(); });
    s.bindHandler("SelectModeUI.ClickLoadBattle", [this](const ClickEvent&) { ClickLoadBattle(); });
    s.bindHandler("SelectModeUI.ClickBattle", [this](const ClickEvent&) { ClickBattle(); });
    s.bindHandler("SelectModeUI.ClickCloseMatching", [this](const ClickEvent&) { ClickCloseMatching(); });
    s.bindHandler("SelectModeUI.ClickBack", [this](const ClickEvent&) { ClickBack(); });
}

void SelectModeUI::ClickShow() {
    battleTouchSound();
    showNode(&node(), true);
}

void SelectModeUI::_showAccountPanel() {
    // Without a title canvas in the scene the request for the account panel is dropped.
    if (TitleCanvasHandler::instance) TitleCanvasHandler::instance->ClickShowAccountPanel();
}

void SelectModeUI::ClickLoadBattle() {
    if (!AccountManager::isLogined()) {
        _showAccountPanel();
        return;
    }
    battleTouchSound();
    // The mode is set before the scene is asked for, so that Config already holds it when the
    // battle scene starts.
    Config::setBattleMode();
    engine().loadScene("Battle");
}

void SelectModeUI::ClickBattle() {
    if (!AccountManager::isLogined()) {
        _showAccountPanel();
        return;
    }
    // Without a connection the matching panel gets the refusal text and no matching is started.
    if (!Config::isConnectedInternet()) {
        _matching.refuse(Lang::text("netowrk_not_found"));
        return;
    }
    _matching.start(*this, [this](bool ok, const std::string& message) { onBattleCallBack(ok, message); });
}

void SelectModeUI::onBattleCallBack(bool isSuccess, const std::string& message) {
    if (isSuccess)
        _matching.succeed(Lang::text("network_error_please_check"));
    else
        _matching.fail(message);
}

void SelectModeUI::ClickBack() {
    battleTouchSound();
    node().setActive(false);
}

void SelectModeUI::backKey() {
    // While the matching panel is visible it takes the key, even when nothing can be closed yet,
    // so the mode panel beneath it stays open.
    if (nodeVisible(_matching.matchingPanel)) {
        // Before its close button shows, the matching panel cannot be left (as by touch).
        if (nodeVisible(_matching.closeButton)) ClickCloseMatching();
        return;
    }
    ClickBack();
}

TW_REGISTER_CONTROLLER(SelectModeUI);

}  // namespace tw
