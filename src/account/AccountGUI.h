#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/Node.h"
#include "engine/SingleInstance.h"

namespace tw {

class AvatarLoader;

// The account panel (AccountGUI::instance): the login, registration and account boxes, the
// status line, the server-data choice box and the avatar panel. Its controls call the handlers
// "AccountGUI.Click…"; scene objects are found by name (see panels/title_account.json).
class AccountGUI : public SingleInstance<AccountGUI> {
public:
    // Names and passwords need at least this many characters, counted as typed.
    static constexpr size_t kMinLength = 5;
    // The longest wait for the save before logout.
    static constexpr double kLogoutSaveSeconds = 8;

    void awake() override;
    // The first showing of the panel in its scene registers its handlers and picks its box.
    void onEnable() override;

    void showAccountInfoBox();
    void showLoginBox();
    void showRegisterBox();
    // 0 the account box, 1 the login box, any other number the registration box.
    void _showBox(int boxIndex);
    void showOptionBox();
    void _showRestoreConfirmBox() { showOptionBox(); }
    void reloadAvatar();

    void ClickLogin();
    void ClickRegister();
    void ClickLogout();
    void ClickCloseMe();
    void ClickShowLogin();
    void ClickShowRegister();
    void ClickShowAvatarOptionPanel();
    // The box shown when the save before logout failed.
    void ClickLogoutAnyway();
    void ClickLogoutCancel();
    // The server ended the session: the login box with the account's name and a message.
    void showSessionEnded();

    // Handlers given to the account client.
    void onLogin(bool isSuccess, const nlohmann::json& data, const std::string& message);
    void onRegister(bool isSuccess, const nlohmann::json& data, const std::string& message);
    void onRestore(bool isSuccess, const nlohmann::json& data, const std::string& message);
    void onSaveData(bool isSuccess, const std::string& message);

    bool _isValidEmail(const std::string& emailaddress) const;

    Node* titleTxt = nullptr;
    Node* statusTxt = nullptr;
    Node* usernameTxt = nullptr;
    Node* loginUsernameInput = nullptr;
    Node* loginPasswordInput = nullptr;
    Node* registerUsernameInput = nullptr;
    Node* registerPasswordInput = nullptr;
    Node* registerEmailInput = nullptr;
    Node* loginBox = nullptr;
    Node* registerBox = nullptr;
    Node* accountInfoBox = nullptr;
    Node* optionBox = nullptr;
    AvatarLoader* avatarLoader = nullptr;
    Node* avatarOptionPanel = nullptr;
    Node* logoutWarnBox = nullptr;

private:
    // The first showing of the panel in its scene.
    void _panelStart();
    void _setStatus(const std::string& text);
    void _setTitle(const std::string& key);
    // Logout proper, once the progress is on the server (or the player accepted to lose it).
    void _finishLogout();

    bool _panelStarted = false;
    bool _loggingOut = false;
    std::shared_ptr<int> _life = std::make_shared<int>(0);  // answers check the panel is still there
};

// Characters (code points) of UTF-8 text, as a player counts what they typed.
size_t typedLength(const std::string& text);

}  // namespace tw
