/*
 * Shows both players and counts down on a repeating timer before the battle. start() fills in
 * names and avatars and sets the timer, and _countDown() hands over to the level through
 * initBattle() when the count reaches zero. stopCountdown() is the other way out: it ends the
 * timer without that call. Both ways set _timer back to 0, which stands for no countdown running,
 * and hide the panel.
 */
#include "battle/BattleStartUI.h"

#include <string>

#include "account/AccountManager.h"
#include "account/AvatarLoader.h"
#include "account/wire/TextChecks.h"
#include "engine/Scene.h"
#include "play/GameManager.h"
#include "play/PlaySound.h"

namespace tw {

namespace {

// Two object names from a props list, or the defaults.
std::array<Node*, 2> findPair(const nlohmann::json& p, Scene& s, const char* key, const char* d0, const char* d1) {
    std::string names[2] = {d0, d1};
    // Both names come from the list or neither does: ["a", 5] is passed over and the two defaults
    // are used.
    if (auto it = p.find(key);
        it != p.end() && it->is_array() && it->size() == 2 && (*it)[0].is_string() && (*it)[1].is_string()) {
        names[0] = (*it)[0].get<std::string>();
        names[1] = (*it)[1].get<std::string>();
    }
    return {s.find(names[0]), s.find(names[1])};
}

}  // namespace

void BattleStartUI::awake() {
    // value() below throws on JSON that is not an object, so an empty object takes its place.
    const nlohmann::json& p = props().is_object() ? props() : nlohmann::json::object();
    usernameTxts = findPair(p, scene(), "usernameTxts", "battleStartMyName", "battleStartOpponentName");
    const std::array<Node*, 2> avatars =
        findPair(p, scene(), "avatarImgs", "battleStartMyAvatar", "battleStartOpponentAvatar");
    for (size_t i = 0; i < 2; ++i) avatarImgs[i] = avatars[i] ? avatars[i]->controller<AvatarLoader>() : nullptr;
    countdownTxt = scene().find(p.value("countdownTxt", std::string("battleCountdownTxt")));
    provide<LevelObserver>(this);
}

void BattleStartUI::stopCountdown() {
    if (_timer) cancelInvoke(_timer);
    _timer = 0;
    node().setActive(false);
}

void BattleStartUI::start() {
    AccountManager* am = AccountManager::instance;
    if (am) _opponent = am->_opponent;
    if (usernameTxts[0]) usernameTxts[0]->setPlainText(am ? am->getUsername() : "");
    if (usernameTxts[1]) usernameTxts[1]->setPlainText(_opponent.username);
    if (avatarImgs[0]) avatarImgs[0]->setAvatarURL(am ? am->getAvatarURL() : "0", true);
    // Another player's avatar only as a built-in picture: an address from the server is never fetched.
    if (avatarImgs[1])
        avatarImgs[1]->setAvatarURL(wire::isBuiltInAvatar(_opponent.avatar_url) ? _opponent.avatar_url : "0", false);
    // _count starts at 3, so the ticks at 1, 2 and 3 seconds write "2", "1" and "0", and the last
    // one starts the battle.
    _timer = invokeRepeating(1.0f, 1.0f, [this] { _countDown(); });
}

void BattleStartUI::_countDown() {
    _count -= 1;
    if (countdownTxt) countdownTxt->setText(std::to_string(_count));
    if (PlaySound* ps = PlaySound::instance) {
        ps->playTimeTick();
        ps->playTouch();
    }
    if (_count > 0) return;
    // The timer is ended first, so that no later tick can call initBattle() again.
    cancelInvoke(_timer);
    _timer = 0;
    if (GameManager* gm = GameManager::instance) gm->initBattle();
    node().setActive(false);
}

TW_REGISTER_CONTROLLER(BattleStartUI);

}  // namespace tw
