/*
 * Runs the account panel on the title scene: it checks typed input, hands requests to
 * AccountManager and shows the answers. awake finds the nodes and binds the buttons; the first
 * onEnable sets the client's handlers and picks the first box. A click shows a waiting message,
 * and the answer comes back later through onLogin or onRegister, which either switches the box or
 * puts the error in the status line. Logout saves unconfirmed progress first and asks the player
 * if that fails. _showBox clears the status line, so a message must be set after the box is
 * chosen.
 */
#include "account/AccountGUI.h"

#include "account/AccountManager.h"
#include "account/AccountRestoreUI.h"
#include "account/AvatarLoader.h"
#include "account/EmailCheck.h"
#include "account/ProfileInfoUI.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "lang/Lang.h"
#include "menus/MenuSounds.h"
#include "menus/TitleCanvasHandler.h"
#include "state/Config.h"

namespace tw {

TW_REGISTER_CONTROLLER(AccountGUI);

namespace {

// Without a Lang instance the key itself is shown.
std::string text(const std::string& key) { return Lang::instance ? Lang::instance->getText(key) : key; }

// A missing input reads as empty, which the length checks then refuse.
std::string inputText(const Node* n) { return n ? n->text() : std::string(); }

}  // namespace

// Counts the bytes that do not continue a character; in UTF-8 those that do have the form
// 10xxxxxx. "Zoé12" is 6 bytes but counts 5, since the second byte of "é" is skipped, and so just
// reaches kMinLength.
size_t typedLength(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Nodes are looked up by name once and kept as plain pointers. One the scene lacks stays null,
// hence the tests before they are used.
void AccountGUI::awake() {
    Scene& s = scene();
    titleTxt = s.find("titleTxt");
    statusTxt = s.find("statusTxt");
    usernameTxt = s.find("usernameTxt");
    loginUsernameInput = s.find("loginUsernameInput");
    loginPasswordInput = s.find("loginPasswordInput");
    registerUsernameInput = s.find("registerUsernameInput");
    registerPasswordInput = s.find("registerPasswordInput");
    registerEmailInput = s.find("registerEmailInput");
    loginBox = s.find("loginBox");
    registerBox = s.find("registerBox");
    accountInfoBox = s.find("accountInfoBox");
    optionBox = s.find("optionBox");
    avatarOptionPanel = s.find("avatarOptionPanel");
    logoutWarnBox = s.find("logoutWarnBox");
    if (Node* a = s.find("avatarLoader")) avatarLoader = a->controller<AvatarLoader>();

    s.bindHandler("AccountGUI.ClickLogin", [this](const ClickEvent&) { ClickLogin(); });
    s.bindHandler("AccountGUI.ClickRegister", [this](const ClickEvent&) { ClickRegister(); });
    s.bindHandler("AccountGUI.ClickLogout", [this](const ClickEvent&) { ClickLogout(); });
    s.bindHandler("AccountGUI.ClickCloseMe", [this](const ClickEvent&) { ClickCloseMe(); });
    s.bindHandler("AccountGUI.ClickShowLogin", [this](const ClickEvent&) { ClickShowLogin(); });
    s.bindHandler("AccountGUI.ClickShowRegister", [this](const ClickEvent&) { ClickShowRegister(); });
    s.bindHandler("AccountGUI.ClickShowAvatarOptionPanel",
                  [this](const ClickEvent&) { ClickShowAvatarOptionPanel(); });
    // Enter in the last input of a box sends it.
    s.bindHandler("AccountGUI.SubmitLogin", [this](const ClickEvent&) { ClickLogin(); });
    s.bindHandler("AccountGUI.SubmitRegister", [this](const ClickEvent&) { ClickRegister(); });
    s.bindHandler("AccountGUI.ClickLogoutAnyway", [this](const ClickEvent&) { ClickLogoutAnyway(); });
    s.bindHandler("AccountGUI.ClickLogoutCancel", [this](const ClickEvent&) { ClickLogoutCancel(); });
    if (AccountManager* am = AccountManager::instance) {
        // Set here and not in _panelStart, because a session can end before the player has ever
        // opened the panel.
        am->setSessionEndedView([this] { showSessionEnded(); });
        // Ended while another scene was open: asked here, on the title.
        if (!AccountManager::isLogined() && !AccountManager::sessionEndedName().empty())
            invokeUnscaled(0.0f, [this] { showSessionEnded(); });
    }
}

// Later showings in the same scene keep the box that was last chosen.
void AccountGUI::onEnable() {
    if (!_panelStarted) _panelStart();
}

// The handlers are in place before a box is shown, so before the player can send anything from it.
void AccountGUI::_panelStart() {
    _panelStarted = true;
    if (AccountManager* am = AccountManager::instance) {
        am->onLogin = [this](bool ok, const nlohmann::json& d, const std::string& m) { onLogin(ok, d, m); };
        am->onSaveData = [this](bool ok, const std::string& m) { onSaveData(ok, m); };
        am->onRestoreData = [this](bool ok, const nlohmann::json& d, const std::string& m) {
            onRestore(ok, d, m);
        };
        am->onRegister = [this](bool ok, const nlohmann::json& d, const std::string& m) {
            onRegister(ok, d, m);
        };
    }
    AccountRestoreUI::registerChoiceView();
    if (!AccountManager::isLogined()) {
        showLoginBox();
    } else {
        showAccountInfoBox();
        reloadAvatar();
    }
}

void AccountGUI::_setStatus(const std::string& t) {
    if (statusTxt) statusTxt->setPlainText(t);
}

void AccountGUI::_setTitle(const std::string& key) {
    if (titleTxt) titleTxt->setText(text(key));
}

// Hides all three boxes before showing one, so two are never left open together. The option box,
// avatar panel and logout warning lie outside this switch and must be hidden by their own code.
void AccountGUI::_showBox(int boxIndex) {
    // A message of one box means nothing on another.
    _setStatus("");
    showNode(loginBox, false);
    showNode(registerBox, false);
    showNode(accountInfoBox, false);
    showNode(boxIndex == 0 ? accountInfoBox : boxIndex == 1 ? loginBox : registerBox, true);
}

// Reads the name anew at each call, so it is called again after every login or registration.
void AccountGUI::showAccountInfoBox() {
    // The name comes from the server: drawn as typed, never as markup.
    if (usernameTxt)
        usernameTxt->setPlainText(AccountManager::instance ? AccountManager::instance->getUsername() : "");
    _setTitle("account");
    _showBox(0);
}

void AccountGUI::showLoginBox() {
    _setTitle("login");
    _showBox(1);
}

void AccountGUI::showRegisterBox() {
    _setTitle("register");
    _showBox(2);
}

void AccountGUI::showOptionBox() { showNode(optionBox, true); }

void AccountGUI::reloadAvatar() {
    if (avatarLoader && AccountManager::instance)
        avatarLoader->setAvatarURL(AccountManager::instance->getAvatarURL(), true);
}

bool AccountGUI::_isValidEmail(const std::string& emailaddress) const { return isValidEmail(emailaddress); }

// Only the first failed check is reported, and nothing is sent then: a name of 4 characters stops
// here even if the password is too short as well. The input goes out as typed, without trimming.
void AccountGUI::ClickLogin() {
    menuSound::touch();
    const std::string name = inputText(loginUsernameInput), pass = inputText(loginPasswordInput);
    if (typedLength(name) < kMinLength) return _setStatus(text("username_must_5"));
    if (typedLength(pass) < kMinLength) return _setStatus(text("password_must_5"));
    _setStatus(text("sending_information"));
    if (AccountManager::instance) AccountManager::instance->login(name, pass);
}

// Checks in the order of name, password and email, so a bad address is reported only once both
// lengths are right.
void AccountGUI::ClickRegister() {
    menuSound::touch();
    const std::string name = inputText(registerUsernameInput), pass = inputText(registerPasswordInput),
                      email = inputText(registerEmailInput);
    if (typedLength(name) < kMinLength) return _setStatus(text("username_must_5"));
    if (typedLength(pass) < kMinLength) return _setStatus(text("password_must_5"));
    if (!_isValidEmail(email)) return _setStatus(text("invalid_email_address"));
    _setStatus(text("sending_information"));
    if (AccountManager::instance) AccountManager::instance->registerUser(name, pass, email, "");
}

// Logs out at once when there is no client, no login or nothing unsaved. Otherwise logout waits
// for the result of a save.
void AccountGUI::ClickLogout() {
    AccountManager* am = AccountManager::instance;
    if (!am || !AccountManager::isLogined() || !am->hasUnsavedProgress()) return _finishLogout();
    // A second click while the save is under way must not start another.
    if (_loggingOut) return;
    // Nothing the server has not confirmed is wiped: save first, and wait for the answer.
    _loggingOut = true;
    _setStatus(text("saving_progress"));
    // The answer can arrive after the panel is destroyed. `_life` dies with the panel, so the weak
    // pointer is tested before anything touches `this`. On failure the player stays logged in and
    // the warning box offers the choice; kLogoutSaveSeconds limits the wait to 8 seconds.
    am->saveProgressNow(
        [this, life = std::weak_ptr<int>(_life)](bool ok) {
            if (life.expired()) return;
            _loggingOut = false;
            if (ok) return _finishLogout();
            _setStatus("");
            showNode(logoutWarnBox, true);
        },
        kLogoutSaveSeconds);
}

// The player accepts losing what the server has not confirmed, so no further save is tried.
void AccountGUI::ClickLogoutAnyway() {
    menuSound::touch();
    showNode(logoutWarnBox, false);
    _finishLogout();
}

// Still logged in with the progress kept; `_loggingOut` was cleared when the save failed, so
// logout can be tried again.
void AccountGUI::ClickLogoutCancel() {
    menuSound::touch();
    showNode(logoutWarnBox, false);
}

// Can be called with the panel closed or in the middle of a logout. Opening the panel may run
// _panelStart, which picks a box itself, so the login box is chosen after that.
void AccountGUI::showSessionEnded() {
    const std::string name = AccountManager::sessionEndedName();
    if (!node().activeSelf()) {
        if (TitleCanvasHandler::instance)
            TitleCanvasHandler::instance->ClickShowAccountPanel();
        else
            node().setActive(true);
    }
    // These lie over the boxes and would stay open, as _showBox does not hide them.
    showNode(optionBox, false);
    showNode(avatarOptionPanel, false);
    // A logout whose save the server refused for this reason: logging in again comes first.
    showNode(logoutWarnBox, false);
    _loggingOut = false;
    showLoginBox();
    // With no name known, whatever the input holds is left alone.
    if (loginUsernameInput && !name.empty()) loginUsernameInput->setPlainText(name);
    if (loginPasswordInput) loginPasswordInput->setPlainText("");
    // Has to follow showLoginBox, which empties the status line.
    _setStatus(text("session_ended"));
}

// The order matters: the client logs out and the guest values are stored first, and only then are
// the profile and title redrawn, or they would show the old account's data.
void AccountGUI::_finishLogout() {
    showNode(logoutWarnBox, false);
    if (AccountManager::instance) AccountManager::instance->logout();
    Config::setUserInfo("", "[ Guest ]", "0", "unknown");
    showLoginBox();
    _setStatus("");
    if (ProfileInfoUI::instance) ProfileInfoUI::instance->updateUI();
    // The wiped store reads its defaults: the title shows them at once.
    if (TitleCanvasHandler::instance) {
        TitleCanvasHandler::instance->updateUIRuby();
        TitleCanvasHandler::instance->updateUIScoreLevel();
    }
}

void AccountGUI::ClickCloseMe() {
    menuSound::touch();
    node().setActive(false);
}

void AccountGUI::ClickShowLogin() {
    menuSound::touch();
    showLoginBox();
}

void AccountGUI::ClickShowRegister() {
    menuSound::touch();
    showRegisterBox();
}

// A guest only hears the click, since the avatar belongs to an account.
void AccountGUI::ClickShowAvatarOptionPanel() {
    menuSound::touch();
    if (AccountManager::isLogined()) showNode(avatarOptionPanel, true);
}

// On failure the client's message replaces the "sending" text and the login box stays, with the
// input still in it.
void AccountGUI::onLogin(bool isSuccess, const nlohmann::json&, const std::string& message) {
    if (!isSuccess) return _setStatus(message);
    showAccountInfoBox();
    reloadAvatar();
    // The choice box (server progress present) and the silent save with the avatar (none)
    // follow from the account client itself, right after this handler.
}

// A new account counts as logged in, so success leads to the same box as a login.
void AccountGUI::onRegister(bool isSuccess, const nlohmann::json&, const std::string& message) {
    if (!isSuccess) return _setStatus(message);
    showAccountInfoBox();
    reloadAvatar();
}

// Success needs nothing from this panel; a failure is marked by the click sound alone.
void AccountGUI::onRestore(bool isSuccess, const nlohmann::json&, const std::string&) {
    if (!isSuccess) menuSound::touch();
}

// Save results are not shown here. The save before logout reports through its own callback in
// ClickLogout.
void AccountGUI::onSaveData(bool, const std::string&) {}

}  // namespace tw
