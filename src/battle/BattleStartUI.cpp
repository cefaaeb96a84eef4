#include "battle/BattleStartUI.h"

#include <string>

#include "account/AccountManager.h"
#include "engine/Scene.h"
#include "play/GameManager.h"
#include "play/PlaySound.h"

namespace tw {

void BattleStartUI::awake() {
    const nlohmann::json& p = props();
    std::string names[2] = {"battleStartMyName", "battleStartOpponentName"};
    if (auto it = p.find("usernameTxts");
        it != p.end() && it->is_array() && it->size() == 2 && (*it)[0].is_string() && (*it)[1].is_string()) {
        names[0] = (*it)[0].get<std::string>();
        names[1] = (*it)[1].get<std::string>();
    }
    usernameTxts = {scene().find(names[0]), scene().find(names[1])};
    countdownTxt = scene().find(p.value("countdownTxt", std::string("battleCountdownTxt")));
}

void BattleStartUI::start() {
    AccountManager* am = AccountManager::instance;
    if (am) _opponent = am->_opponent;
    if (usernameTxts[0]) usernameTxts[0]->setPlainText(am ? am->getUsername() : "");
    if (usernameTxts[1]) usernameTxts[1]->setPlainText(_opponent.username);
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
    cancelInvoke(_timer);
    _timer = 0;
    if (GameManager* gm = GameManager::instance) gm->initBattle();
    node().setActive(false);
}

TW_REGISTER_CONTROLLER(BattleStartUI);

}  // namespace tw
