#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "account/AccountCallback.h"
#include "account/AccountRecords.h"
#include "engine/AppForeground.h"
#include "engine/Http.h"
#include "engine/SingleInstance.h"

namespace tw {

// The game's client of its game server and the account state on this device. One object,
// kept across scene changes (AccountManager::instance; a later copy removes itself).
// Requests are form POSTs answered with a JSON envelope; they never block a frame: each
// answer is handled on the main thread when it arrives.
//
// Scene props (optional): "apiURL" (base address, ends with "/"; used unless useServer() gave
// one; without either, "apiURL" of assets/settings.json), "gameID" (default "1").
class AccountManager : public SingleInstance<AccountManager>, public BackgroundListener {
public:
    using OnLogin = AccountCallback<bool, const nlohmann::json&, const std::string&>;
    using OnRegister = OnLogin;
    using OnSaveData = AccountCallback<bool, const std::string&>;
    using OnRestoreData = AccountCallback<bool, const nlohmann::json&, const std::string&>;
    using OnGetBattleInfo = AccountCallback<bool, const std::string&>;
    using OnGetWeeklyList = AccountCallback<const std::string&>;
    using OnGetBattleResult = AccountCallback<bool, const std::string&>;

    // ---- callbacks: one handler each, assigned by the screen before it starts a request
    OnLogin onLogin;              // (isSuccess, the answer's "data" or null, message)
    OnRegister onRegister;        // as onLogin
    OnSaveData onSaveData;        // (isSuccess, message)
    OnRestoreData onRestoreData;  // (isSuccess, "data" or null, message)
    OnGetBattleInfo onGetBattleInfo;
    OnGetWeeklyList onGetWeeklyList;      // (the whole answer text)
    OnGetBattleResult onGetBattleResult;  // (needUpdate, a whole answer text)

    // ---- hooks into the screens of the current scene (dropped with that scene)
    // ProfileInfoUI registers its updateUI(); updateUIUsername() calls it.
    void setProfileView(std::function<void()> updateUI);
    // AccountRestoreUI registers the showing of its choice box. It runs after a successful
    // login or registration whose answer carries "user_data" (the answer's "data" is passed);
    // the box then calls restoreUserData() or saveDataToServer(false). A login answer without
    // "user_data" asks nothing: the client itself sends the device's progress and avatar
    // silently, so the screens' onLogin handlers need not.
    void setDataChoiceView(std::function<void(const nlohmann::json& data)> showChoice);
    // The account panel registers how it asks for the password again when the server ended
    // the session (the login box with the name, and a message).
    void setSessionEndedView(std::function<void()> showLogin);

    // ---- settings
    std::string apiURL;
    std::string gameID = "1";
    // A request that gets no complete answer in this time fails on the transport.
    double requestTimeoutSeconds = 30;

    // The server address for every account client from now on, the live one included, over
    // the scene's and the build's setting; "" plays offline.
    static void useServer(const std::string& baseURL);
    // Back to the scene's or the build's setting.
    static void clearServerOverride();

    // ---- request state
    bool _isSendingData = false;     // the busy flag
    bool _isBackgroundSave = false;  // the running save or restore is silent
    OpponentInfo _opponent;
    UserInfo _user;

    // ---- requests
    void login(const std::string& username, const std::string& user_pass);
    // `register` is a keyword in C++. An empty user_id makes one: "r" + UTC seconds + device id.
    void registerUser(const std::string& username, const std::string& user_pass,
                      const std::string& user_email, const std::string& user_id);
    void saveDataToServer(bool isSilence);
    void restoreDataFromServer(bool isSilence);
    // Busy: tried again every 2 s of game time until the flag is clear.
    void sendBattleRequest();
    void sendWeeklyCupsRequest();
    // At most one sending per 1000 s; otherwise the cached answer, passed with false (with true
    // once when it arrived fresh while no handler was there).
    void sendBattleWeeklyCupsResultRequest();
    OpponentInfo getOpponentInfo() const { return _opponent; }

    // ---- account state
    static bool isLogined();  // "account_logined" == 1
    static void isLogined(bool v);
    std::string getUsername() const;   // "[ Guest ]" while logged out
    std::string getUserID() const;     // "" while logged out
    std::string getAvatarURL() const;  // "0" while logged out; a device choice wins
    static std::string userInfoJSONString();
    static void userInfoJSONString(const std::string& v);
    static std::string avatarURLNew();
    static void avatarURLNew(const std::string& v);
    static std::string currentWeeklyCupsId();  // default "0"
    static void currentWeeklyCupsId(const std::string& v);
    static std::string lastWeeklyCupsInfo();
    static void lastWeeklyCupsInfo(const std::string& v);
    // A fresh weekly result arrived while no screen held onGetBattleResult (the lobby was left
    // before the answer): its rewards were never paid, so it is handed on as fresh next time.
    static bool weeklyResultUnread();
    static void weeklyResultUnread(bool v);
    static int lastSendingBattleResultTime();
    static void lastSendingBattleResultTime(int v);
    // The server's session token of the logged-in account, sent as a Bearer credential.
    static std::string accountToken();
    static void accountToken(const std::string& v);

    void _updateUserFromJSONData();
    void _updateStringToUserData(const std::string& jsonString, const nlohmann::json& n);
    // Takes the server's copy of the progress (all of it, or the rubies of a copy that holds
    // only those) and its experience.
    void restoreUserData();
    void autoUpdateToServer();  // the repeating silent save

    // ---- progress sync: what the device earns reaches the server
    // The device holds progress that this account's server copy has not confirmed.
    bool hasUnsavedProgress() const;
    // A silent save of the progress, after the request in flight if there is one; done(ok)
    // once it is answered, failed or given up (at most about timeoutSeconds).
    void saveProgressNow(std::function<void(bool ok)> done, double timeoutSeconds);
    // Best effort when the game goes to the background or quits: sends unsaved progress.
    void flushProgress();
    void onGoToBackground() override { flushProgress(); }
    // A login found server progress and the choice box waits for the player.
    static bool choicePending();
    static void choicePending(bool v);
    // The name of the account whose session the server ended; "" when none did.
    static std::string sessionEndedName();
    static void sessionEndedName(const std::string& v);
    static std::string savedDigest();
    static void savedDigest(const std::string& v);
    // True when an answer says that the session's token is no longer valid.
    static bool isSessionEndedAnswer(const nlohmann::json& envelope, const std::string& message);
    // Ends the account on this device: every stored key is wiped, the token included.
    void logout();
    void updateUIUsername();

    // Requests of this client not yet answered.
    size_t requestsInFlight() const { return _inFlight; }

    // ---- engine side
    void awake() override;
    void start() override;
    void update(float dt) override;
    void onDestroy() override;

private:
    // A form POST; token (when not empty) goes as a Bearer credential. `what` names it in the log.
    void _send(const char* what, const std::string& url, std::string formBody, const std::string& token,
               std::function<void(const HttpResponse&)> done, double timeoutSeconds = 0);
    // The save of saveDataToServer; false when another request holds the busy flag.
    bool _save(bool isSilence, std::function<void(bool ok)> done, double timeoutSeconds = 0);
    void _syncTick();
    // The server refused the token: the player is asked to log in again, nothing is wiped.
    void _onSessionEnded();
    void _checkSession(const HttpResponse& resp);
    void _onUserAnswer(bool registration, const HttpResponse& resp);
    std::string _url(const std::string& path) const;
    void _afterUserAnswer(bool registration, const nlohmann::json& data);
    void _watchScene();

    size_t _inFlight = 0;
    std::set<HttpRequestId> _pending;
    std::shared_ptr<int> _life = std::make_shared<int>(0);  // answers check it is still there
    uint64_t _watchedScene = 0;                             // node id of the watch left in the current scene
    AccountCallback<> _profileView;
    AccountCallback<const nlohmann::json&> _choiceView;
    AccountCallback<> _sessionEndedView;
    // Sync ticks (5 s of real time each) since a change was first seen; -1: nothing unsaved.
    int _unsavedTicks = 0;
    int _retryTicks = 0;  // ticks to wait after a failed save
};

}  // namespace tw
