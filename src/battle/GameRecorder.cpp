#include "battle/GameRecorder.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "account/AccountManager.h"
#include "account/BattleUploads.h"
#include "account/JsonFields.h"
#include "account/wire/Envelope.h"
#include "account/wire/FormBody.h"
#include "account/wire/ReplayMoves.h"
#include "account/wire/ReplayString.h"
#include "battle/BattleDriverState.h"
#include "battle/BattleList.h"
#include "battle/BattleUI.h"
#include "engine/Engine.h"
#include "engine/Http.h"
#include "engine/Services.h"
#include "play/GameManager.h"
#include "state/Config.h"

namespace tw {

void GameRecorder::awake() {
    registerBattleDriverState();
    provide<LevelObserver>(this);
    apiURL = props().value("apiURL", std::string());
}

void GameRecorder::start() {
    // Battles whose upload was not answered go again, silently.
    BattleUploads::sendAll(_serverBase());
    if (!Config::isBattleMode()) return;
    if (AccountManager* am = AccountManager::instance) _opponent = am->_opponent;
    _replayString = _opponent.replay_data;
    _opponentUsername = _opponent.username;
    // The display may have been shown before this first frame.
    if (BattleUI* d = BattleUI::shownInstance()) d->updateUsername();
}

int GameRecorder::levelScore() { return GameManager::instance ? GameManager::instance->getScore() : 0; }

void GameRecorder::startRecord(int /*cIndex*/) {
    _timeTenths = 0;
    _data.clear();
    _sign.clear();
    _moves.clear();
    _recordStarted = true;
    _closed = false;
    addVal(0, Config::getRuby());
    if (_clock) cancelInvoke(_clock);
    _clock = invokeRepeating(0.0f, 0.1f, [this] { ++_timeTenths; });
    if (Config::isBattleMode()) startReplay();
}

void GameRecorder::addVal(int coinNum, int rubyNum) {
    // After the end mark the record is complete (a level saved after it goes on without it).
    if (_closed) return;
    _data += _sign;
    _data += wire::replaySample(_timeTenths, coinNum, rubyNum);
    _sign = "|";
}

void GameRecorder::addMove(int x1, int y1, int x2, int y2) {
    if (_closed) return;
    if (!_moves.empty()) _moves += '|';
    _moves += wire::replayMove({_timeTenths, x1, y1, x2, y2});
}

std::optional<uint64_t> GameRecorder::dealSeed() const {
    if (!Config::isBattleMode()) return std::nullopt;
    const std::string& text = AccountManager::instance ? AccountManager::instance->_opponent.deal_seed
                                                       : _opponent.deal_seed;
    if (text.empty() || text.size() > 19 || !std::all_of(text.begin(), text.end(), [](char c) {
            return c >= '0' && c <= '9';
        }))
        return std::nullopt;
    return std::stoull(text);
}

void GameRecorder::endRecord() {
    // A level or battle closes its record once: one end mark, one upload.
    if (_closed) return;
    _closed = true;
    _data += _sign;
    _data += wire::replayEndMark(_timeTenths);
    // A record never started (a challenge level past the last recorded board) has no first
    // sample and no clock: the server would only refuse it.
    if (!_recordStarted) return;
    // A battle is uploaded whatever its score (a battle left or lost with nothing is a loss); it
    // is kept and sent again when the network is not there now.
    if (Config::isBattleMode()) {
        if (AccountManager::isLogined()) _upload();
        return;
    }
    if (AccountManager::isLogined() && levelScore() >= 1 && Config::isConnectedInternet()) _upload();
}

void GameRecorder::processEndBattle() {
    if (_battleEnded) return;
    _battleEnded = true;
    if (GameManager* gm = GameManager::instance) {
        if (gm->hasLeftBattle()) setEndReason("left");
        if (gm->isBoardCleared()) setEndReason("board");
        if (gm->timeLineCurrent <= 0) setEndReason("time");
    }
    if (_isEnd) setEndReason("opponent");
    // The replay stops here, so the verdict shown and the verdict sent are the same.
    for (TimerId id : _replayTimers) cancelInvoke(id);
    _replayTimers.clear();
    if (GameManager* gm = GameManager::instance) gm->_isWin = levelScore() >= _lastDollar;
    endRecord();
}

int GameRecorder::getCups() const {
    int d = levelScore() - _lastDollar;
    return d < 0 ? -2 : d;
}

void GameRecorder::stopReplay() {
    if (_clock) cancelInvoke(_clock);
    _clock = 0;
    for (TimerId id : _replayTimers) cancelInvoke(id);
    _replayTimers.clear();
}

void GameRecorder::startReplay() {
    for (TimerId id : _replayTimers) cancelInvoke(id);
    _replayTimers.clear();
    std::vector<wire::ReplaySample> samples = wire::readReplaySamples(_replayString);
    _replayWellFormed = !samples.empty() && samples.back().end;
    if (!_replayWellFormed)
        spdlog::info(
            "recorder: the opponent's record is cut short after {} samples; the battle ends by time or board",
            samples.size());
    const size_t n = samples.size();
    _replayTimes.assign(n, 0.0f);
    _replayDollars.assign(n, 0);
    _replayRubies.assign(n, 0);
    _replayEnds.assign(n, false);
    _replayIndex = 0;
    _replayTimers.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        _replayTimes[i] = float(samples[i].tenths) / 10.0f;
        _replayDollars[i] = samples[i].score;
        _replayRubies[i] = samples[i].rubies;
        _replayEnds[i] = samples[i].end;
        // All at once, like the recording: each plays at its time after the battle's start, and
        // the k-th to fire plays sample k even when a record's times go backwards.
        _replayTimers.push_back(invoke(std::max(0.0f, _replayTimes[i]), [this] { _processTimeUpdate(); }));
    }
}

void GameRecorder::_processTimeUpdate() {
    const size_t n = _replayDollars.size();
    const size_t i = _replayIndex;
    if (i >= n) return;
    if (!_replayEnds[i]) {
        _lastDollar = _replayDollars[i];
        if (BattleUI* d = BattleUI::shownInstance()) {
            d->setOpponentDollar(_replayDollars[i]);
            d->setOpponentRuby(_replayRubies[i]);
        }
    } else {
        _isEnd = true;
        if (i > 0 && _replayDollars[i - 1] >= _lastDollar) _lastDollar = _replayDollars[i - 1];
    }
    _replayIndex = i + 1;
    if (i + 1 >= n) {
        _isEnd = true;
        if (_replayWellFormed && GameManager::instance) GameManager::instance->processEndBattle();
    }
}

void GameRecorder::_saveCurrentBattle() {
    BattleItem item;
    item.user_id = _opponent.user_id;
    item.username = _opponent.username;
    item.avatar_url = _opponent.avatar_url;
    if (levelScore() < _lastDollar) {
        item.isWin = false;
        Config::numOfLose(Config::numOfLose() + 1);
    } else {
        item.isWin = true;
        Config::numOfWin(Config::numOfWin() + 1);
    }
    item.rewardCups = getCups();
    BattleList::addBattle(item);
}

std::string GameRecorder::_serverBase() const {
    // The account client's address is the one chosen for this run (flag, environment, setting).
    if (AccountManager* am = AccountManager::instance; am && !am->apiURL.empty()) return am->apiURL;
    return apiURL;
}

void GameRecorder::_upload() {
    AccountManager* am = AccountManager::instance;
    if (!am) return;
    const std::string base = _serverBase();
    if (base.empty()) {
        spdlog::info("recorder: no game server address; the record is not sent");
        return;
    }
    const bool battle = Config::isBattleMode();
    wire::FormFields fields{{"replay_data", _data},
                            {"chall_index", std::to_string(Config::getCurrentLevel())}};
    if (battle) {
        _saveCurrentBattle();
        const int c = getCups();
        const int cups = c + BattleUploads::pendingCups();
        fields.push_back({"battle_user_id", am->getUserID()});
        fields.push_back({"battle_username", am->getUsername()});
        fields.push_back({"battle_opponent_record_id", am->_opponent.record_id});
        fields.push_back({"battle_opponent_username", am->_opponent.username});
        fields.push_back({"battle_result", levelScore() < _lastDollar ? "lose" : "win"});
        fields.push_back({"battle_cups", std::to_string(cups)});
        // Beside the text's fields: the moves the server replays, and the offer played.
        fields.push_back({"replay_moves", _moves});
        if (!am->_opponent.offer_id.empty()) fields.push_back({"battle_offer_id", am->_opponent.offer_id});
        ++_uploads;
        BattleUploads::Entry entry;
        entry.key = !am->_opponent.offer_id.empty() ? "offer-" + am->_opponent.offer_id
                                                    : "record-" + am->_opponent.record_id + "-" + _data;
        entry.userId = am->getUserID();
        entry.cups = c;
        entry.fields = std::move(fields);
        BattleUploads::add(std::move(entry), base);
        return;
    }
    HttpRequest r;
    r.method = HttpMethod::Post;
    r.url = base + "saverecord/" + wire::encodePathElement(am->getUserID());
    r.body = wire::encodeFormBody(fields);
    r.headers.push_back({"Content-Type", Http::kFormContentType});
    if (std::string token = AccountManager::accountToken(); !token.empty())
        r.headers.push_back({"Authorization", "Bearer " + token});
    if (!Services::http) {
        spdlog::warn("recorder: no HTTP client; the record is not sent");
        return;
    }
    ++_uploads;
    Services::http->send(
        std::move(r),
        [](const HttpResponse& resp) {
            if (resp.failed()) spdlog::info("recorder: upload failed: {}", resp.errorText());
        },
        0);
}

TW_REGISTER_CONTROLLER(GameRecorder);

}  // namespace tw
