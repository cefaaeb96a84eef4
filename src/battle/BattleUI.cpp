/*
 * Draws the names, rubies and scores of both players during a battle. The two score texts are
 * themselves the record of the scores shown: the setters write a number as text, and shownDollar()
 * reads it back for the colour and for the driver's state. Each score setter therefore writes
 * first and recolours after. The opponent's values come from the recorder as it plays the replay.
 */
#include "battle/BattleUI.h"

#include <charconv>
#include <string>

#include "account/AccountManager.h"
#include "battle/GameRecorder.h"
#include "engine/Scene.h"
#include "state/Config.h"

namespace tw {

namespace {

void readPair(const nlohmann::json& props, const char* key, const char* d0, const char* d1, Scene& s,
              std::array<Node*, 2>& out) {
    std::string names[2] = {d0, d1};
    // find() gives end() for JSON that is not an object, so the props need no check of their own
    // here.
    auto it = props.find(key);
    if (it != props.end() && it->is_array() && it->size() == 2 && (*it)[0].is_string() &&
        (*it)[1].is_string()) {
        names[0] = (*it)[0].get<std::string>();
        names[1] = (*it)[1].get<std::string>();
    }
    out[0] = s.find(names[0]);
    out[1] = s.find(names[1]);
}

// A missing, mistyped or unreadable colour leaves the default that is already in out.
void readColor(const nlohmann::json& props, const char* key, Color& out) {
    auto it = props.find(key);
    if (it == props.end() || !it->is_string()) return;
    if (auto c = parseColor(it->get<std::string>())) out = *c;
}

}  // namespace

BattleUI* BattleUI::shownInstance() { return instance && instance->shown() ? instance : nullptr; }

void BattleUI::awake() {
    provide<LevelObserver>(this);
    Scene& s = scene();
    readPair(props(), "usernameTxts", "battleMyName", "battleOpponentName", s, usernameTxts);
    readPair(props(), "rubyTxts", "battleMyRuby", "battleOpponentRuby", s, rubyTxts);
    readPair(props(), "dollarTxts", "battleMyDollar", "battleOpponentDollar", s, dollarTxts);
    readColor(props(), "winColor", winColor);
    readColor(props(), "loseColor", loseColor);
}

void BattleUI::onEnable() {
    if (Config::isBattleMode()) updateUsername();
}

// The recorder calls this again from its start(), because it takes over the opponent's name only
// there and onEnable() may have run earlier. It also puts the player's score back to 0.
void BattleUI::updateUsername() {
    if (usernameTxts[0])
        usernameTxts[0]->setPlainText(AccountManager::instance ? AccountManager::instance->getUsername() : "");
    if (usernameTxts[1])
        usernameTxts[1]->setPlainText(GameRecorder::instance ? GameRecorder::instance->getOpponentUsername() : "");
    if (rubyTxts[0]) rubyTxts[0]->setText(std::to_string(Config::getRuby()));
    setMyDollar(0);
}

void BattleUI::setMyDollar(int dl) {
    if (dollarTxts[0]) dollarTxts[0]->setText(std::to_string(dl));
    updateMyColor();
}

void BattleUI::setOpponentDollar(int dl) {
    if (dollarTxts[1]) dollarTxts[1]->setText(std::to_string(dl));
    updateMyColor();
}

void BattleUI::setMyRuby(int rb) {
    if (rubyTxts[0]) rubyTxts[0]->setText(std::to_string(rb));
}

void BattleUI::setOpponentRuby(int rb) {
    if (rubyTxts[1]) rubyTxts[1]->setText(std::to_string(rb));
}

int BattleUI::shownDollar(int who) const {
    Node* n = dollarTxts[who == 0 ? 0 : 1];
    if (!n) return 0;
    const std::string t = n->plainText();
    int v = 0;
    // from_chars leaves v alone when the text does not begin with a number: "120" reads as 120,
    // "$120" and an empty text as 0.
    std::from_chars(t.data(), t.data() + t.size(), v);
    return v;
}

void BattleUI::updateMyColor() {
    // A tie counts as not behind: 80 to 80 is drawn in winColor, 50 to 80 in loseColor.
    if (!dollarTxts[0]) return;
    // Only the player's score changes colour.
    dollarTxts[0]->setTextColor(shownDollar(0) < shownDollar(1) ? loseColor : winColor);
}

TW_REGISTER_CONTROLLER(BattleUI);

}  // namespace tw
