#include "account/AccountManager.h"

#include <spdlog/spdlog.h>

#include <memory>
#include <optional>
#include <utility>

#include "account/AccountDriverState.h"
#include "account/AccountKeys.h"
#include "account/BattleUploads.h"
#include "account/JsonFields.h"
#include "account/UserProgress.h"
#include "account/wire/Envelope.h"
#include "account/wire/FormBody.h"
#include "engine/Engine.h"
#include "engine/MemoryStore.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Services.h"
#include "lang/Lang.h"
#include "state/Config.h"
#include "state/Settings.h"

namespace tw {

TW_REGISTER_CONTROLLER(AccountManager);

namespace {

// Progress is looked at every kSyncTick seconds of real time (timers in game time stand still
// at a level's end, exactly when progress changes); a change is sent kSaveAfterTicks ticks
// after it was first seen, so that a burst of changes goes in one save.
constexpr float kSyncTick = 5.0f;
constexpr int kSaveAfterTicks = 4;
constexpr int kRetryTicks = 6;
// The server's refusal of a token that is no longer valid, as a server without the
// "session_ended" field words it.
constexpr const char* kLoginAgainText = "Please log in again";

// An answer that is not a JSON object is handled like a failed transport.
constexpr const char* kBadAnswer = "The server sent an answer that cannot be read";

std::optional<std::string> g_serverOverride;

// Left in each scene the client sees: its end marks the end of that scene's screens.
class AccountSceneWatch : public Controller {
public:
    void onDestroy() override { ++AccountSceneEpoch::value; }
};

const nlohmann::json& nullJson() {
    static const nlohmann::json n;
    return n;
}

}  // namespace

// ---- set-up --------------------------------------------------------------------------------

void AccountManager::useServer(const std::string& baseURL) {
    g_serverOverride = baseURL;
    if (instance) instance->apiURL = baseURL;
}

void AccountManager::clearServerOverride() { g_serverOverride.reset(); }

void AccountManager::awake() {
    engine().keepAcrossScenes(&node());
    registerAccountDriverState();
    const nlohmann::json& p = props();
    if (g_serverOverride)
        apiURL = *g_serverOverride;
    else if (p.contains("apiURL") && p["apiURL"].is_string())
        apiURL = p["apiURL"].get<std::string>();
    else
        apiURL = Settings::getString("apiURL");
    if (p.contains("gameID") && p["gameID"].is_string()) gameID = p["gameID"].get<std::string>();
    if (isLogined()) _updateUserFromJSONData();
}

void AccountManager::start() {
    updateUIUsername();
    invokeRepeating(5.0f, 30.0f, [this] { autoUpdateToServer(); });
    // Progress left unsaved by an earlier run goes at the first tick.
    _unsavedTicks = kSaveAfterTicks;
    engine().timers().every(kSyncTick, kSyncTick, [this] { _syncTick(); }, node().id(), true);
    provide<BackgroundListener>(this);
}

void AccountManager::update(float) { _watchScene(); }

void AccountManager::onDestroy() {
    if (instance != this) return;
    // Answers still on their way would reach a client that is gone.
    for (HttpRequestId id : _pending)
        if (Services::http) Services::http->cancel(id);
    _pending.clear();
    _inFlight = 0;
    _life.reset();
}

void AccountManager::_watchScene() {
    // The watch's own destruction moves the epoch, so the scene is searched only after a change
    // (a search of the whole scene every frame cost more than the rest of the client).
    static const Engine* watchedEngine = nullptr;
    static uint64_t watchedEpoch = 0;
    Engine* e = Engine::current();
    if (!e) return;
    if (_watchedScene != 0 && e == watchedEngine && AccountSceneEpoch::value == watchedEpoch) return;
    Scene& s = e->scene();
    if (_watchedScene == 0 || !s.findById(_watchedScene)) {
        Node* n = s.createNode("accountSceneWatch", NodeKind::Empty);
        if (!n) return;
        n->addController<AccountSceneWatch>();
        _watchedScene = n->id();
    }
    watchedEngine = e;
    watchedEpoch = AccountSceneEpoch::value;
}

void AccountManager::setProfileView(std::function<void()> updateUI) { _profileView = std::move(updateUI); }

void AccountManager::setDataChoiceView(std::function<void(const nlohmann::json& data)> showChoice) {
    _choiceView = std::move(showChoice);
}

void AccountManager::setSessionEndedView(std::function<void()> showLogin) {
    _sessionEndedView = std::move(showLogin);
}

// ---- stored values -------------------------------------------------------------------------

bool AccountManager::isLogined() { return accountStore().getInt(keys::accountLogined, 0) == 1; }
void AccountManager::isLogined(bool v) { accountStore().setInt(keys::accountLogined, v ? 1 : 0); }
std::string AccountManager::userInfoJSONString() { return accountStore().getString(keys::accountJson, ""); }
void AccountManager::userInfoJSONString(const std::string& v) {
    accountStore().setString(keys::accountJson, v);
}
std::string AccountManager::avatarURLNew() { return accountStore().getString(keys::avatarUrlNew, ""); }
void AccountManager::avatarURLNew(const std::string& v) { accountStore().setString(keys::avatarUrlNew, v); }
std::string AccountManager::currentWeeklyCupsId() {
    return accountStore().getString(keys::weeklyCupsId, "0");
}
void AccountManager::currentWeeklyCupsId(const std::string& v) {
    accountStore().setString(keys::weeklyCupsId, v);
}
std::string AccountManager::lastWeeklyCupsInfo() {
    return accountStore().getString(keys::lastWeeklyCupsInfo, "");
}
void AccountManager::lastWeeklyCupsInfo(const std::string& v) {
    accountStore().setString(keys::lastWeeklyCupsInfo, v);
}
bool AccountManager::weeklyResultUnread() { return accountStore().getInt(keys::weeklyResultUnread, 0) == 1; }
void AccountManager::weeklyResultUnread(bool v) {
    accountStore().setInt(keys::weeklyResultUnread, v ? 1 : 0);
}
int AccountManager::lastSendingBattleResultTime() { return accountStore().getInt(keys::lastSendBattle, 0); }
void AccountManager::lastSendingBattleResultTime(int v) { accountStore().setInt(keys::lastSendBattle, v); }
std::string AccountManager::accountToken() { return accountStore().getString(keys::accountToken, ""); }
void AccountManager::accountToken(const std::string& v) { accountStore().setString(keys::accountToken, v); }

bool AccountManager::choicePending() { return accountStore().getInt(keys::accountChoicePending, 0) == 1; }
void AccountManager::choicePending(bool v) { accountStore().setInt(keys::accountChoicePending, v ? 1 : 0); }
std::string AccountManager::sessionEndedName() { return accountStore().getString(keys::accountReloginName, ""); }
void AccountManager::sessionEndedName(const std::string& v) {
    accountStore().setString(keys::accountReloginName, v);
}
std::string AccountManager::savedDigest() { return accountStore().getString(keys::accountSavedDigest, ""); }
void AccountManager::savedDigest(const std::string& v) { accountStore().setString(keys::accountSavedDigest, v); }

std::string AccountManager::getUsername() const { return isLogined() ? _user.username : "[ Guest ]"; }

std::string AccountManager::getUserID() const { return isLogined() ? _user.user_id : ""; }

std::string AccountManager::getAvatarURL() const {
    if (!isLogined()) return "0";
    std::string chosen = avatarURLNew();
    return chosen.empty() ? _user.avatar_url : chosen;
}

// ---- account state -------------------------------------------------------------------------

namespace {

// The stored copy of a user answer keeps no token: the token has its own key.
nlohmann::json withoutToken(nlohmann::json n) {
    if (n.is_object() && n.contains("data") && n["data"].is_object()) n["data"].erase("token");
    return n;
}

}  // namespace

void AccountManager::_updateUserFromJSONData() {
    nlohmann::json n = wire::parseJsonLenient(userInfoJSONString());
    const nlohmann::json data = n.is_object() && n.contains("data") ? n["data"] : nlohmann::json();
    _user = UserInfo::fromJson(data);
    // A copy stored by an earlier build still holds the token: it moves to its own key.
    if (data.is_object() && data.contains("token")) {
        if (accountToken().empty()) accountToken(jsonText(data, "token"));
        userInfoJSONString(wire::dumpJson(withoutToken(std::move(n))));
    }
}

void AccountManager::_updateStringToUserData(const std::string& jsonString, const nlohmann::json& n) {
    const nlohmann::json data = n.is_object() && n.contains("data") ? n["data"] : nlohmann::json();
    // A restore answer carries no token: the session of the login stays.
    std::string token = jsonText(data, "token");
    if (!token.empty()) accountToken(token);
    userInfoJSONString(token.empty() && n.is_object() ? jsonString : wire::dumpJson(withoutToken(n)));
    _user = UserInfo::fromJson(data);
    UserData::setDataFromJsonNode(data);
    // The experience is not taken here: a new account without progress keeps the device's,
    // and after a login the player's choice decides it with the rest (restoreUserData).
}

void AccountManager::restoreUserData() {
    progress::apply(_user.user_data);
    Config::exp(_user.user_exp);
    choicePending(false);
    savedDigest(progress::digest(progress::collect(), Config::exp()));
    _unsavedTicks = -1;
}

bool AccountManager::hasUnsavedProgress() const {
    if (!isLogined()) return false;
    // An avatar chosen while another request ran still has to go.
    if (Config::needUpdateAvatar()) return true;
    return progress::digest(progress::collect(), Config::exp()) != savedDigest();
}

void AccountManager::_syncTick() {
    if (!isLogined() || choicePending() || !Config::isConnectedInternet()) return;
    if (!hasUnsavedProgress()) {
        _unsavedTicks = -1;
        return;
    }
    if (_retryTicks > 0) {
        --_retryTicks;
        return;
    }
    if (_unsavedTicks < 0) _unsavedTicks = 0;
    if (++_unsavedTicks < kSaveAfterTicks) return;
    // Busy: the next tick tries again.
    _save(true, nullptr);
}

void AccountManager::flushProgress() {
    if (!isLogined() || choicePending() || !Config::isConnectedInternet() || !hasUnsavedProgress()) return;
    _save(true, nullptr, 2.0);
}

void AccountManager::saveProgressNow(std::function<void(bool ok)> done, double timeoutSeconds) {
    if (!isLogined() || !Config::isConnectedInternet()) {
        done(false);
        return;
    }
    if (_save(true, done, timeoutSeconds)) return;
    // Another request holds the busy flag: try again shortly, within the same time.
    if (timeoutSeconds <= 0.25) {
        done(false);
        return;
    }
    invokeUnscaled(0.25f, [this, done = std::move(done), timeoutSeconds]() mutable {
        saveProgressNow(std::move(done), timeoutSeconds - 0.25);
    });
}

bool AccountManager::isSessionEndedAnswer(const nlohmann::json& envelope, const std::string& message) {
    if (envelope.is_object() && jsonInt(envelope, "session_ended") == 1) return true;
    return message == kLoginAgainText;
}

void AccountManager::_checkSession(const HttpResponse& resp) {
    if (resp.failed()) return;
    auto a = wire::readEnvelope(resp.body);
    if (!a || a->ok) return;
    if (isSessionEndedAnswer(wire::parseJsonLenient(resp.body), a->message)) _onSessionEnded();
}

void AccountManager::_onSessionEnded() {
    if (!isLogined()) return;
    spdlog::info("account: the server ended the session; asking for the password again");
    // Nothing is wiped: the progress stays on the device until the player is back.
    sessionEndedName(_user.username);
    accountToken("");
    isLogined(false);
    updateUIUsername();
    _sessionEndedView();
}

void AccountManager::autoUpdateToServer() {
    // Battles whose upload was not answered go again while the network is there.
    BattleUploads::sendAll(apiURL);
    if (choicePending()) return;  // the device's copy must not replace the server's yet
    if (Config::isShouldUpdate() && isLogined() && Config::isConnectedInternet()) {
        saveDataToServer(true);
        Config::isShouldUpdate(false);
    }
}

void AccountManager::logout() {
    const std::string token = accountToken(), userId = _user.user_id;
    isLogined(false);
    updateUIUsername();
    // The server forgets the session too; whatever it answers changes nothing here.
    if (!token.empty() && !userId.empty())
        _send("logout", _url("logout/" + wire::encodePathElement(userId)), "", token,
              [](const HttpResponse&) {});
    accountStore().deleteAll();
    avatarURLNew("");
}

void AccountManager::updateUIUsername() { _profileView(); }

// ---- requests ------------------------------------------------------------------------------

std::string AccountManager::_url(const std::string& path) const { return apiURL + path; }

void AccountManager::_send(const char* what, const std::string& url, std::string formBody,
                           const std::string& token, std::function<void(const HttpResponse&)> done,
                           double timeoutSeconds) {
    if (timeoutSeconds <= 0) timeoutSeconds = requestTimeoutSeconds;
    HttpRequest r;
    r.method = HttpMethod::Post;
    r.url = url;
    r.body = std::move(formBody);
    r.headers.push_back({"Content-Type", Http::kFormContentType});
    if (!token.empty()) r.headers.push_back({"Authorization", "Bearer " + token});
    r.timeoutSeconds = timeoutSeconds;
    if (r.connectTimeoutSeconds > timeoutSeconds) r.connectTimeoutSeconds = timeoutSeconds;

    ++_inFlight;
    auto id = std::make_shared<HttpRequestId>(0);
    auto finish = [this, life = std::weak_ptr<int>(_life), what, id,
                   done = std::move(done)](const HttpResponse& resp) {
        if (life.expired()) return;
        if (*id != 0) _pending.erase(*id);
        if (_inFlight > 0) --_inFlight;
        if (resp.failed()) spdlog::info("account: {} request failed: {}", what, resp.errorText());
        done(resp);
        _checkSession(resp);
    };
    // No address (playing offline, or the local server not answering yet) is no network for
    // the player, not a bad address.
    if (Services::http && !apiURL.empty()) *id = Services::http->send(std::move(r), finish);
    if (*id != 0) {
        _pending.insert(*id);
        return;
    }
    // No client, or one that was shut down: the request fails as offline, on the next frame
    // like a real answer, so that the busy flag never stays set.
    HttpResponse offline;
    offline.error = Lang::instance ? Lang::instance->getText("netowrk_not_found") : "Network not found";
    if (Engine* e = Engine::current())
        e->tasks().post([finish, offline] { finish(offline); });
    else
        finish(offline);
}

namespace {

// A completed HTTP answer whose body is the JSON envelope, or nullopt (with the text to report)
// when the request failed on the transport or the body is not a JSON object.
std::optional<wire::Answer> readAnswer(const HttpResponse& resp, std::string& error) {
    if (resp.failed()) {
        error = resp.errorText();
        return std::nullopt;
    }
    auto a = wire::readEnvelope(resp.body);
    if (!a) {
        spdlog::info("account: the server's answer is not a JSON object ({} bytes)", resp.body.size());
        error = kBadAnswer;
    }
    return a;
}

}  // namespace

void AccountManager::login(const std::string& username, const std::string& user_pass) {
    if (_isSendingData) return;
    _isSendingData = true;
    std::string body = wire::encodeFormBody({{"username", username}, {"user_pass", user_pass}});
    _send("login", _url("login/" + wire::encodePathElement(gameID)), std::move(body), "",
          [this](const HttpResponse& resp) { _onUserAnswer(false, resp); });
}

void AccountManager::registerUser(const std::string& username, const std::string& user_pass,
                                  const std::string& user_email, const std::string& user_id) {
    if (_isSendingData) return;
    _isSendingData = true;
    std::string id = user_id;
    if (id.empty()) {
        const std::string device = Services::device ? Services::device->deviceId() : "";
        id = "r" + std::to_string(Config::getCurrentTimeStamp()) + device;
    }
    const char* platform = Config::isIOS() ? "ios" : Config::isAndroid() ? "android" : "other";
    std::string body = wire::encodeFormBody({{"username", username},
                                             {"user_pass", user_pass},
                                             {"user_email", user_email},
                                             {"user_id", id},
                                             {"account_type", "0"},
                                             {"platform", platform}});
    _send("register", _url("register/" + wire::encodePathElement(gameID)), std::move(body), "",
          [this](const HttpResponse& resp) { _onUserAnswer(true, resp); });
}

void AccountManager::_onUserAnswer(bool registration, const HttpResponse& resp) {
    _isSendingData = false;
    OnLogin& callback = registration ? onRegister : onLogin;
    std::string error;
    auto answer = readAnswer(resp, error);
    if (!answer) {
        callback(false, nullJson(), error);
        return;
    }
    if (!answer->ok) {
        callback(false, nullJson(), answer->message);
        return;
    }
    if (jsonText(answer->data, "user_id").empty()) {
        // Without an account id every later request would name nobody.
        spdlog::warn("account: a {} answer names no account", registration ? "register" : "login");
        callback(false, nullJson(), kBadAnswer);
        return;
    }
    _updateStringToUserData(resp.body, wire::parseJsonLenient(resp.body));
    isLogined(true);
    sessionEndedName("");
    const nlohmann::json data = answer->data;  // the handlers may start requests of their own
    callback(true, data, "");
    updateUIUsername();
    _afterUserAnswer(registration, data);
}

void AccountManager::_afterUserAnswer(bool registration, const nlohmann::json& data) {
    const bool serverHasProgress = data.contains("user_data") && !data["user_data"].is_null();
    // Whatever the device held was confirmed for another account, if any.
    savedDigest("");
    if (serverHasProgress) {
        // Nothing of the device is sent until the player picks a copy: a save now would
        // replace the server's progress before the player could take it.
        choicePending(true);
        _choiceView(data);
        return;
    }
    choicePending(false);
    // The server holds no progress: the device's, experience included, goes to the account.
    if (!registration) Config::needUpdateAvatar(true);
    saveDataToServer(true);
}

void AccountManager::saveDataToServer(bool isSilence) { _save(isSilence, nullptr); }

bool AccountManager::_save(bool isSilence, std::function<void(bool ok)> done, double timeoutSeconds) {
    if (_isSendingData) return false;
    _isSendingData = true;
    _isBackgroundSave = isSilence;
    // Built at sending from what the store holds now: a retry never sends older values.
    const nlohmann::json data = progress::collect();
    const int exp = Config::exp();
    const std::string sent = progress::digest(data, exp);
    const std::string account = _user.user_id;
    wire::FormFields fields{{"total_ruby", std::to_string(Config::getRuby())},
                            {"user_exp", std::to_string(exp)},
                            {"user_data", wire::dumpJson(data)}};
    if (Config::needUpdateAvatar()) fields.push_back({"avatar_url", _user.avatar_url});
    _send(
        "savedata", _url("savedata/" + wire::encodePathElement(_user.user_id)), wire::encodeFormBody(fields),
        accountToken(),
        [this, done = std::move(done), sent, account](const HttpResponse& resp) {
            _isSendingData = false;
            std::string error;
            auto answer = readAnswer(resp, error);
            const bool ok = answer && answer->ok;
            if (!answer) {
                onSaveData(false, error);
            } else {
                Config::needUpdateAvatar(false);
                if (ok && isLogined() && _user.user_id == account) savedDigest(sent);
                if (!_isBackgroundSave) onSaveData(answer->ok, answer->message);
            }
            _isBackgroundSave = false;
            if (ok) {
                _retryTicks = 0;
                _unsavedTicks = -1;
            } else {
                _retryTicks = kRetryTicks;
            }
            if (done) done(ok);
        },
        timeoutSeconds);
    return true;
}

void AccountManager::restoreDataFromServer(bool isSilence) {
    if (!isLogined() || _isSendingData) return;
    _isBackgroundSave = isSilence;
    _isSendingData = true;
    const std::string uid = wire::encodePathElement(_user.user_id);
    _send("getuserdata", _url("getuserdata/" + uid), wire::encodeFormBody({{"user_id", _user.user_id}}),
          accountToken(), [this](const HttpResponse& resp) {
              _isSendingData = false;
              const bool silent = _isBackgroundSave;
              _isBackgroundSave = false;
              std::string error;
              auto answer = readAnswer(resp, error);
              // A success naming no account would wipe the account and take 0 rubies and 0
              // experience: it is handled as an answer that cannot be read.
              if (answer && answer->ok && jsonText(answer->data, "user_id").empty()) {
                  spdlog::warn("account: a getuserdata answer names no account");
                  answer.reset();
                  error = kBadAnswer;
              }
              if (!answer) {
                  onRestoreData(false, nullJson(), error);
              } else if (answer->ok) {
                  _updateStringToUserData(resp.body, wire::parseJsonLenient(resp.body));
                  restoreUserData();
                  if (!silent) onRestoreData(true, answer->data, answer->message);
              } else if (!silent) {
                  onRestoreData(false, nullJson(), answer->message);
              }
          });
}

void AccountManager::sendBattleRequest() {
    if (_isSendingData) {
        invoke(2.0f, [this] { sendBattleRequest(); });
        return;
    }
    _isSendingData = true;
    const std::string path =
        "getrecord/" + wire::encodePathElement(_user.user_id) + "/" + std::to_string(Config::maxLevel);
    _send("getrecord", _url(path), wire::encodeFormBody({{"ruby", std::to_string(Config::getRuby())}}),
          accountToken(), [this](const HttpResponse& resp) {
              _isSendingData = false;
              std::string error;
              auto answer = readAnswer(resp, error);
              if (!answer) {
                  onGetBattleInfo(false, error);
              } else if (answer->ok) {
                  _opponent = OpponentInfo::fromJson(answer->data);
                  onGetBattleInfo(true, "");
              } else {
                  onGetBattleInfo(false, answer->message);
              }
          });
}

void AccountManager::sendWeeklyCupsRequest() {
    if (_isSendingData) return;
    _isSendingData = true;
    const std::string path = "getweeklycups/" + std::to_string(Config::weeklyCups()) + "/" +
                             wire::encodePathElement(_user.user_id);
    _send("getweeklycups", _url(path), wire::encodeFormBody({{"user_id", _user.user_id}}), accountToken(),
          [this](const HttpResponse& resp) {
              _isSendingData = false;
              std::string error;
              // Passed on whatever its "errorcode"; a body that is not JSON is not passed.
              if (readAnswer(resp, error)) onGetWeeklyList(resp.body);
          });
}

void AccountManager::sendBattleWeeklyCupsResultRequest() {
    const int now = Config::getCurrentTimeStamp();
    // 64-bit difference: a stored stamp from far in the future or past cannot overflow.
    const int64_t since = int64_t(now) - int64_t(lastSendingBattleResultTime());
    const bool sending = Config::isConnectedInternet() && since > 1000;
    const std::string cached = lastWeeklyCupsInfo();
    // The server sends each reward once: a fresh answer that found no screen to pay it (the
    // lobby was left before it came) is handed on as fresh first, before a newer one replaces it.
    if (weeklyResultUnread() && onGetBattleResult && !cached.empty()) {
        weeklyResultUnread(false);
        onGetBattleResult(true, cached);
    } else if (!sending) {
        if (!cached.empty()) onGetBattleResult(false, cached);
        return;
    }
    if (!sending) return;
    lastSendingBattleResultTime(now);
    const std::string path = "getweekly_battle_result/" + wire::encodePathElement(_user.user_id) + "/" +
                             wire::encodePathElement(currentWeeklyCupsId());
    _send("getweekly_battle_result", _url(path),
          wire::encodeFormBody({{"user_exp", std::to_string(Config::exp())}}), accountToken(),
          [this](const HttpResponse& resp) {
              _isSendingData = false;
              std::string error;
              auto answer = readAnswer(resp, error);
              if (!answer || !answer->ok) return;
              lastWeeklyCupsInfo(resp.body);
              weeklyResultUnread(!onGetBattleResult);
              onGetBattleResult(true, resp.body);
          });
}

}  // namespace tw
