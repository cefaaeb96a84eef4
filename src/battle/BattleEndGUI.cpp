/*
 * Runs the result panel as a chain of timed steps. awake() looks up the nodes, showResult() takes
 * the player's score and starts two timers, the opponent's step starts the verdict step, and that
 * one grants the rewards and starts the three reward lines. Counted from showResult(), the steps
 * come at 0.5, 1.0 and 2.0 seconds and the lines at 2.3, 2.6 and 2.9. Both scores and the outcome
 * are kept in members and passed from step to step that way, so the order matters. A new battle
 * goes through the matching panel.
 */
#include "battle/BattleEndGUI.h"

#include <chrono>

#include "account/AccountManager.h"
#include "account/AvatarLoader.h"
#include "battle/GameRecorder.h"
#include "battle/MatchingDriverState.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/Services.h"
#include "lang/Lang.h"
#include "menus/PlaySound.h"
#include "play/GameManager.h"
#include "state/Config.h"

namespace tw {

namespace {

// The props list replaces both default names or neither: a list of the wrong length, or with an
// entry that is no string, is passed over whole.
std::array<Node*, 2> findEndPanelPair(const nlohmann::json& p, Scene& s, const char* key, const char* d0, const char* d1) {
    std::string names[2] = {d0, d1};
    if (auto it = p.find(key); it != p.end() && it->is_array() && it->size() == 2 && (*it)[0].is_string() &&
                               (*it)[1].is_string()) {
        names[0] = (*it)[0].get<std::string>();
        names[1] = (*it)[1].get<std::string>();
    }
    return {s.find(names[0]), s.find(names[1])};
}

Node* findEndPanelObject(const nlohmann::json& p, Scene& s, const char* key, const char* def) {
    // value() throws on JSON that is not an object, hence the check; a missing key gives the
    // default name.
    return s.find(p.is_object() ? p.value(key, std::string(def)) : std::string(def));
}

// Another player's avatar is shown only as a built-in picture: an address from the server is
// never fetched for it.
std::string opponentBuiltInAvatar(const std::string& value) {
    // One or two digits pass, so "7" and "42" are kept, while "", "123" and "a1" become "0".
    if (value.empty() || value.size() > 2) return "0";
    for (char c : value)
        if (c < '0' || c > '9') return "0";
    return value;
}

PlaySound* endPanelSound() { return PlaySound::instance; }

}  // namespace

void BattleEndGUI::awake() {
    registerMatchingDriverState();
    provide<BattleEndView>(this);
    const nlohmann::json& p = props().is_object() ? props() : nlohmann::json::object();
    Scene& s = scene();
    std::array<Node*, 2> avatars = findEndPanelPair(p, s, "avatarImgs", "battleEndMyAvatar", "battleEndOpponentAvatar");
    for (size_t i = 0; i < 2; ++i) avatarImgs[i] = avatars[i] ? avatars[i]->controller<AvatarLoader>() : nullptr;
    usernameTxts = findEndPanelPair(p, s, "usernameTxts", "battleEndMyName", "battleEndOpponentName");
    dollarTxts = findEndPanelPair(p, s, "dollarTxts", "battleEndMyDollar", "battleEndOpponentDollar");
    winners = findEndPanelPair(p, s, "winners", "battleEndMyWinner", "battleEndOpponentWinner");
    moreRubyObject = findEndPanelObject(p, s, "moreRubyObject", "battleEndRubyLine");
    moreRubyTxt = findEndPanelObject(p, s, "moreRubyTxt", "battleEndRubyTxt");
    expObject = findEndPanelObject(p, s, "expObject", "battleEndExpLine");
    moreExpTxt = findEndPanelObject(p, s, "moreExpTxt", "battleEndExpTxt");
    cupsObject = findEndPanelObject(p, s, "cupsObject", "battleEndCupsLine");
    moreCupsTxt = findEndPanelObject(p, s, "moreCupsTxt", "battleEndCupsTxt");
    replayButton = findEndPanelObject(p, s, "replayButton", "battleEndReplayBtn");
    titleTxt = findEndPanelObject(p, s, "titleTxt", "battleEndTitle");
    verdictTxt = findEndPanelObject(p, s, "verdictTxt", "battleEndVerdictTxt");
    reasonTxt = findEndPanelObject(p, s, "reasonTxt", "battleEndReasonTxt");
    _matching.find(*this, "battleEndMatchingPanel", "battleEndMatchingInfoTxt", "battleEndMatchingCloseBtn");
    s.bindHandler("BattleEndGUI.ClickReplay", [this](const ClickEvent&) { ClickReplay(); });
    s.bindHandler("BattleEndGUI.ClickBack", [this](const ClickEvent&) { ClickBack(); });
    s.bindHandler("BattleEndGUI.ClickCloseMatching", [this](const ClickEvent&) { ClickCloseMatching(); });
}

void BattleEndGUI::onEnable() { _prepare(); }

void BattleEndGUI::_prepare() {
    // Both onEnable() and showResult() come here, and the first to do so does the work. A later
    // pass would hide again what the sequence has already revealed.
    if (_prepared) return;
    _prepared = true;
    AccountManager* am = AccountManager::instance;
    if (am) _matching._opponent = am->_opponent;
    const OpponentInfo& o = _matching._opponent;
    // Names typed by players are drawn as they are, markup characters included.
    if (usernameTxts[0]) usernameTxts[0]->setPlainText(am ? am->getUsername() : "");
    if (usernameTxts[1]) usernameTxts[1]->setPlainText(o.username);
    if (avatarImgs[0]) avatarImgs[0]->setAvatarURL(am ? am->getAvatarURL() : "0", true);
    if (avatarImgs[1]) avatarImgs[1]->setAvatarURL(opponentBuiltInAvatar(o.avatar_url), false);
    for (Node* w : winners) showNode(w, false);
    for (Node* n : {_matching.closeButton, moreRubyObject, expObject, replayButton, cupsObject, verdictTxt, reasonTxt})
        showNode(n, false);
}

void BattleEndGUI::showResult() {
    _prepare();
    // A battle that stopped before its time ran out says why.
    const std::string why = GameRecorder::instance ? GameRecorder::instance->endReason() : "";
    const char* key = why == "opponent" ? "battle_stopped_opponent"
                      : why == "left"   ? "battle_stopped_left"
                      : why == "board"  ? "battle_stopped_board"
                                        : nullptr;
    if (key && reasonTxt) {
        reasonTxt->setText(Lang::text(key));
        showNode(reasonTxt, true);
    }
    // Taken once here, so that the number shown and the verdict rest on the same score.
    _myDollar = GameManager::instance ? GameManager::instance->getScore() : 0;
    invoke(kMyDollarDelay, [this] { _showMyDollar(); });
    // A nonzero id means the opponent's step is still waiting. A second call replaces that step,
    // so the verdict and its rewards do not run once for each call.
    if (_opponentStep) cancelInvoke(_opponentStep);
    _opponentStep = invoke(kOpponentDollarDelay, [this] { _showOpponentDollar(); });
}

void BattleEndGUI::_showMyDollar() {
    if (endPanelSound()) endPanelSound()->playCatchedGold();
    if (dollarTxts[0]) dollarTxts[0]->setText(std::to_string(_myDollar));
}

void BattleEndGUI::_showOpponentDollar() {
    _opponentStep = 0;
    GameRecorder* rec = GameRecorder::instance;
    // Stopping the replay first keeps its timers from changing the opponent's score after it is
    // read below.
    if (rec) rec->stopReplay();
    if (endPanelSound()) endPanelSound()->playCatchedGold();
    _opponentDollar = rec ? rec->getLastDollar() : 0;
    if (dollarTxts[1]) dollarTxts[1]->setText(std::to_string(_opponentDollar));
    invoke(kVerdictDelay, [this] { _showWin(); });
}

bool BattleEndGUI::isWeekendToday() {
    if (!Services::device) return false;
    const Device::LocalTime t = Services::device->localNow();
    using namespace std::chrono;
    // year_month_day takes any three numbers; ok() turns down a date such as 30 February or month
    // 0, which has no true weekday, and the day then counts as no weekend.
    const year_month_day date{year{t.year}, month{static_cast<unsigned>(t.month)}, day{static_cast<unsigned>(t.day)}};
    if (!date.ok()) return false;
    const weekday wd{sys_days{date}};
    return wd == Saturday || wd == Sunday;
}

void BattleEndGUI::_showWin() {
    _verdictShown = true;
    GameRecorder* rec = GameRecorder::instance;
    // The recorder's count: the margin of a win, -2 for any loss.
    const int diff = _myDollar - _opponentDollar;
    // Without a recorder the same rule is applied to the two scores shown: 150 to 120 gives 30,
    // 120 to 150 gives -2, and a tie gives 0.
    const int cups = rec ? rec->getCups() : (diff < 0 ? -2 : diff);
    if (verdictTxt) {
        verdictTxt->setText(Lang::text(_myDollar < _opponentDollar ? "you_lost" : "you_won"));
        showNode(titleTxt, false);
        showNode(verdictTxt, true);
    }
    // A tie goes to the else branch and is a win. A loss takes 1 experience and gives no ruby; a
    // win gives 2 experience and 1 ruby, or 2 rubies at a weekend. _isWinBattle must be set before
    // the lines below appear, because their sound depends on it.
    if (_myDollar < _opponentDollar) {
        _isWinBattle = false;
        showNode(winners[1], true);
        if (endPanelSound()) endPanelSound()->playCatchedRock();
        Config::addExp(-1);
        if (moreExpTxt) moreExpTxt->setText("-1");
        if (moreRubyTxt) moreRubyTxt->setText("+0");
        if (moreCupsTxt) moreCupsTxt->setText(std::to_string(cups));
    } else {
        _isWinBattle = true;
        showNode(winners[0], true);
        if (endPanelSound()) endPanelSound()->playCatchedDiamond();
        const int rubies = isWeekendToday() ? 2 : 1;
        Config::addRuby(rubies);
        if (GameManager::instance) GameManager::instance->updateRubyGUI();
        if (moreRubyTxt) moreRubyTxt->setText("+" + std::to_string(rubies));
        Config::addExp(2);
        if (moreExpTxt) moreExpTxt->setText("+2");
        if (moreCupsTxt) moreCupsTxt->setText("+" + std::to_string(cups));
    }
    // The three delays all count from this step, not from one another. The replay button comes
    // with the last line, so it does not offer a new battle while lines are still to come.
    invoke(kRubyLineDelay, [this] { _showLine(moreRubyObject); });
    invoke(kExpLineDelay, [this] { _showLine(expObject); });
    invoke(kCupsLineDelay, [this] {
        _showLine(cupsObject);
        showNode(replayButton, true);
    });
    // Counted in the verdict step, like the rewards: a sequence that does not get this far adds no
    // battle.
    Config::numOfBattle(Config::numOfBattle() + 1);
}

void BattleEndGUI::_playVerdictSound() {
    if (!endPanelSound()) return;
    if (_isWinBattle)
        endPanelSound()->playCatchedDiamond();
    else
        endPanelSound()->playCatchedRock();
}

void BattleEndGUI::_showLine(Node* line) {
    _playVerdictSound();
    showNode(line, true);
}

void BattleEndGUI::ClickReplay() {
    _matching.start(*this, [this](bool ok, const std::string& message) { onBattleCallBack(ok, message); });
}

// The message of a failed match is passed on as it came, where the lobby mostly puts its own text
// in its place.
void BattleEndGUI::onBattleCallBack(bool isSuccess, const std::string& message) {
    if (isSuccess)
        _matching.succeed(Lang::text("network_error_please_check"));
    else
        _matching.fail(message);
}

void BattleEndGUI::ClickBack() {
    battleTouchSound();
    engine().loadScene("Battle");
}

TW_REGISTER_CONTROLLER(BattleEndGUI);

}  // namespace tw
