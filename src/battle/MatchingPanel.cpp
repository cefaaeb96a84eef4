/*
 * Runs the opponent search for a battle screen. The owner calls find() first, then start(), which
 * opens the panel, starts the close button's delay and sends the request. The reply goes to the
 * owner's callback, and succeed() or fail() finishes the attempt. The scene change happens in
 * succeed() alone, after the opponent's board number has been checked.
 */
#include "battle/MatchingPanel.h"

#include <spdlog/spdlog.h>

#include <charconv>

#include "account/AccountManager.h"
#include "engine/Scene.h"
#include "lang/Lang.h"
#include "menus/MenuSounds.h"
#include "menus/PlaySound.h"
#include "state/Config.h"

namespace tw {

// The play scene's sound controller takes precedence; without one the menu's sound is used.
void battleTouchSound() {
    if (PlaySound::instance)
        PlaySound::instance->playTouch();
    else
        menuSound::touch();
}

// The whole text must be consumed, so "7" and "07" give 7, while "7a", "+7", " 7" and an empty
// text give 0. A number too large for int fails through ec, and one above Config::maxLevel is
// refused by the range check.
int parseBattleBoard(const std::string& challIndex) {
    int v = 0;
    const char* end = challIndex.data() + challIndex.size();
    auto [p, ec] = std::from_chars(challIndex.data(), end, v);
    if (challIndex.empty() || ec != std::errc() || p != end) return 0;
    return v >= 1 && v <= Config::maxLevel ? v : 0;
}

// A prop replaces the default name key by key, and has to be a string when present. Missing nodes
// stay null, which the later calls tolerate.
void MatchingPanel::find(Controller& owner, const char* panel, const char* info, const char* close) {
    _owner = &owner;
    const nlohmann::json& p = owner.props();
    auto name = [&p](const char* key, const char* def) {
        return p.is_object() ? p.value(key, std::string(def)) : std::string(def);
    };
    Scene& s = owner.scene();
    matchingPanel = s.find(name("matchingPanel", panel));
    infoTxt = s.find(name("infoTxt", info));
    closeButton = s.find(name("closeButton", close));
    if (!matchingPanel) spdlog::warn("'{}': no matching panel '{}'", owner.node().name(), name("matchingPanel", panel));
    showNode(closeButton, false);
}

void MatchingPanel::_setInfo(const std::string& text) {
    // Server messages and opponents' names are shown as they are, never read as markup.
    if (infoTxt) infoTxt->setPlainText(text);
}

void MatchingPanel::start(Controller& owner, std::function<void(bool, const std::string&)> answer) {
    _owner = &owner;
    battleTouchSound();
    showNode(matchingPanel, true);
    _setInfo(Lang::text("auto_matching"));
    // Each matching gets its own delay: an earlier one must not bring the button early.
    if (_closeTimer) owner.cancelInvoke(_closeTimer);
    showNode(closeButton, false);
    // The callback captures this panel, so the panel must stay at its address while the timer is
    // pending.
    _closeTimer = owner.invoke(kCloseButtonDelay, [this] {
        // Cleared first, so showCloseButton() does not cancel the timer that is just firing.
        _closeTimer = 0;
        showCloseButton();
    });
    AccountManager* am = AccountManager::instance;
    if (!am) {
        spdlog::warn("matching: the scene has no account client");
        // Without a client the owner's answer is not called and no request is counted; the panel
        // itself shows the failure.
        fail(Lang::text("network_error_please_check"));
        return;
    }
    ++_sent;
    // Installed before sending, so a handler is in place when the reply arrives. It replaces the
    // handler of an earlier request.
    am->onGetBattleInfo = [this, answer = std::move(answer)](bool ok, const std::string& message) {
        ++_answers;
        answer(ok, message);
    };
    am->sendBattleRequest();
}

void MatchingPanel::refuse(const std::string& text) {
    showNode(matchingPanel, true);
    _setInfo(text);
    showCloseButton();
}

void MatchingPanel::close() {
    battleTouchSound();
    showNode(matchingPanel, false);
}

// Cancels a pending delay, so the button is not shown a second time by an old timer.
void MatchingPanel::showCloseButton() {
    if (_closeTimer && _owner) _owner->cancelInvoke(_closeTimer);
    _closeTimer = 0;
    showNode(closeButton, true);
}

// Copies the opponent into the panel and shows the name before checking the board; for a bad
// board, fail() then overwrites the name with badBoardText.
void MatchingPanel::succeed(const std::string& badBoardText) {
    if (AccountManager::instance) _opponent = AccountManager::instance->_opponent;
    _setInfo(_opponent.username);
    const int board = parseBattleBoard(_opponent.chall_index);
    if (board == 0) {
        // No board to play: stay in the current mode and let the player close the panel.
        spdlog::warn("matching: the opponent's board number is not a challenge board");
        fail(badBoardText);
        return;
    }
    // Mode and board are set before the load, so the play scene starts with both in place.
    Config::setBattleMode();
    Config::setCurrentLevel(board);
    Config::loadCurrentLevel();
}

void MatchingPanel::fail(const std::string& text) {
    showCloseButton();
    _setInfo(text);
}

nlohmann::json MatchingPanel::driverState() const {
    return {{"open", nodeVisible(matchingPanel)},
            {"infoText", infoTxt ? infoTxt->plainText() : std::string()},
            {"closeButton", nodeVisible(closeButton)},
            {"requestsSent", _sent},
            {"answers", _answers},
            {"opponent", _opponent.username}};
}

}  // namespace tw
