// The account panel on the title, driven as a player would, against a real twinline-server.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "AccountPanelFixture.h"
#include "account/AccountGUI.h"
#include "engine/DrawList.h"
#include "engine/Engine.h"
#include "menus/TitleCanvasHandler.h"
#include "net/LocalHttpServer.h"

namespace tw {
namespace {

using AccountPanel = AccountPanelFixture;

// Scripts click by handler: the whole bound name, or a bare one that a single handler ends with.
TEST_F(AccountPanel, ClickByHandlerTakesABareNameOnlyWhenOneHandlerEndsWithIt) {
    startTitle();
    openPanel();
    ASSERT_EQ(send({{"cmd", "click"}, {"handler", "ClickLogin"}})["ok"], true);
    EXPECT_EQ(text("statusTxt"), langText("username_must_5")) << "AccountGUI.ClickLogin ran";

    nlohmann::json a = send({{"cmd", "click"}, {"handler", "ClickCloseMe"}});
    EXPECT_EQ(a["ok"], false);
    for (const char* whole :
         {"AccountGUI.ClickCloseMe", "AccountAvatarUI.ClickCloseMe", "LanguagePanelGUI.ClickCloseMe"})
        EXPECT_NE(a["error"].get<std::string>().find(whole), std::string::npos) << a;
    EXPECT_TRUE(visible("accountPanel")) << "an unclear name clicks nothing";
    EXPECT_EQ(send({{"cmd", "click"}, {"handler", "Nobody.ClickLogin"}})["ok"], false);
    ASSERT_EQ(send({{"cmd", "click"}, {"handler", "AccountGUI.ClickCloseMe"}})["ok"], true);
    EXPECT_FALSE(visible("accountPanel"));
}

TEST_F(AccountPanel, RegisterLogoutLoginAndAWrongPassword) {
    startServer();
    startTitle();
    openPanel();
    EXPECT_TRUE(visible("loginBox"));
    EXPECT_FALSE(visible("registerBox"));
    EXPECT_EQ(text("titleTxt"), "Login");

    registerThroughPanel("player1", "secret1", "player1@mail.com");
    EXPECT_EQ(text("statusTxt"), "Sending information");
    ASSERT_TRUE(waitFor([&] { return visible("accountInfoBox"); })) << text("statusTxt");
    EXPECT_EQ(text("statusTxt"), "");
    EXPECT_EQ(text("titleTxt"), "Account");
    EXPECT_EQ(text("usernameTxt"), "player1");
    EXPECT_EQ(text("profileUsernameTxt"), "player1");
    EXPECT_EQ(storeInt("account_logined"), 1);
    // The client's silent save of the device's progress follows the registration.
    ASSERT_TRUE(waitFor([&] { return clientIdle(); }));

    click("logoutBtn");
    EXPECT_TRUE(visible("loginBox"));
    EXPECT_FALSE(visible("accountInfoBox"));
    EXPECT_EQ(text("statusTxt"), "");
    EXPECT_EQ(storeInt("account_logined"), 0);
    EXPECT_EQ(text("profileUsernameTxt"), "[ Guest ]");
    EXPECT_EQ(text("profileLevelTxt"), "Lv.0");
    EXPECT_EQ(text("profileExpTxt"), "0");
    EXPECT_EQ(node("profileAvatar")->sprite(), "avatar/0");

    // The server now holds this account's rubies: logging in asks which progress to keep.
    storeSet("ruby_total", 77);
    loginThroughPanel("player1", "secret1");
    ASSERT_TRUE(waitFor([&] { return visible("optionBox"); })) << text("statusTxt");
    EXPECT_TRUE(visible("accountInfoBox"));
    EXPECT_TRUE(contains(sounds(), "touch"));
    click("useServerBtn");
    EXPECT_FALSE(visible("optionBox"));
    EXPECT_EQ(storeInt("ruby_total"), 30);  // what the registration's save sent
    EXPECT_EQ(text("rubyTotalTxt"), "30");
    ASSERT_TRUE(waitFor([&] { return clientIdle(); }));

    click("logoutBtn");
    loginThroughPanel("player1", "wrong-password");
    ASSERT_TRUE(waitFor([&] { return clientIdle(); }));
    // The server's own text, unchanged; the boxes stay as they were.
    EXPECT_EQ(text("statusTxt"), "Wrong user name or password");
    EXPECT_TRUE(visible("loginBox"));
    EXPECT_EQ(storeInt("account_logined"), 0);
    // The login box's error means nothing on the registration box.
    click("showRegisterBtn");
    EXPECT_EQ(text("statusTxt"), "");
}

TEST_F(AccountPanel, KeepingTheDeviceProgressSendsIt) {
    startServer();
    startTitle();
    openPanel();
    registerThroughPanel("keeper", "secret1", "keeper@mail.com");
    ASSERT_TRUE(waitFor([&] { return visible("accountInfoBox") && clientIdle(); }));
    click("logoutBtn");
    storeSet("ruby_total", 45);
    loginThroughPanel("keeper", "secret1");
    ASSERT_TRUE(waitFor([&] { return visible("optionBox"); }));
    ASSERT_TRUE(waitFor([&] { return clientIdle(); }));
    click("useLocalBtn");
    EXPECT_FALSE(visible("optionBox"));
    ASSERT_TRUE(waitFor([&] { return clientIdle(); }));
    EXPECT_EQ(storeInt("ruby_total"), 45);
    // Another device of the same player sees the rubies this one kept.
    nlohmann::json login = serverPost("login/1", {{"username", "keeper"}, {"user_pass", "secret1"}});
    ASSERT_TRUE(login.is_object()) << login;
    EXPECT_EQ(login["data"]["user_data"]["total_ruby"], 45) << login;
}

TEST_F(AccountPanel, UnreachableServerShowsTheTransportError) {
    // Nothing listens on the fixture's default address: the connection is refused at once.
    startTitle();
    openPanel();
    loginThroughPanel("player1", "secret1");
    ASSERT_TRUE(waitFor([&] { return clientIdle(); }));
    const std::string status = text("statusTxt");
    EXPECT_NE(status, "");
    EXPECT_NE(status, "Sending information");
    EXPECT_TRUE(visible("loginBox"));
}

struct Refusal {
    const char* what;
    bool registration;
    const char* name;
    const char* pass;
    const char* email;
    const char* key;  // the status text's key; "sending_information" when it is sent
};

TEST_F(AccountPanel, ChecksBeforeSending) {
    const Refusal cases[] = {
        {"empty login", false, "", "", "", "username_must_5"},
        {"four characters", false, "abcd", "secret", "", "username_must_5"},
        {"four Korean characters (12 bytes)", false, "가나다라", "secret", "", "username_must_5"},
        {"short password", false, "abcde", "abcd", "", "password_must_5"},
        {"five and five are sent", false, "abcde", "abcde", "", "sending_information"},
        {"five Korean characters are sent", false, "가나다라마", "abcde", "", "sending_information"},
        {"spaces count, nothing trimmed", false, "    a", "     ", "", "sending_information"},
        {"register: empty", true, "", "", "", "username_must_5"},
        {"register: short name", true, "abcd", "secret", "a@mail.com", "username_must_5"},
        {"register: short password", true, "abcde", "1234", "a@mail.com", "password_must_5"},
        {"register: no e-mail", true, "abcde", "abcde", "", "invalid_email_address"},
        {"register: four-letter ending", true, "abcde", "abcde", "a@mail.info", "invalid_email_address"},
        {"register: trailing line break", true, "abcde", "abcde", "a@mail.com\n", "invalid_email_address"},
        {"register: name checked before e-mail", true, "abc", "abcde", "bad", "username_must_5"},
        {"register: sent", true, "abcde", "abcde", "người@ví-dụ.vn", "sending_information"},
    };
    // A server that takes its time and refuses everyone: a request sent is still on its way
    // when the status is read, and the server counts what reached it.
    LocalHttpServer slow;
    std::atomic<int> requests{0};
    std::mutex seenMu;
    std::vector<std::pair<std::string, std::string>> seen;  // (username, password) as they arrived
    auto refuse = [&](const httplib::Request& req, httplib::Response& r) {
        ++requests;
        {
            std::lock_guard lock(seenMu);
            seen.emplace_back(req.get_param_value("username"), req.get_param_value("user_pass"));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        r.set_content(R"({"errorcode":0,"message":"no","data":{}})", "application/json");
    };
    slow.server.Post("/login/1", refuse);
    slow.server.Post("/register/1", refuse);
    serverURL = slow.start() + "/";
    startTitle();
    openPanel();
    int sentSoFar = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(waitFor([&] { return clientIdle(); }));
        if (c.registration) {
            registerThroughPanel(c.name, c.pass, c.email);
        } else {
            loginThroughPanel(c.name, c.pass);
        }
        EXPECT_EQ(text("statusTxt"), langText(c.key));
        const bool sent = std::string(c.key) == "sending_information";
        EXPECT_EQ(AccountManager::instance->_isSendingData, sent);
        EXPECT_TRUE(contains(sounds(), "touch"));
        if (sent) {
            ++sentSoFar;
            ASSERT_TRUE(waitFor([&] { return clientIdle(); }));
            EXPECT_EQ(text("statusTxt"), "no");
            std::lock_guard lock(seenMu);
            ASSERT_FALSE(seen.empty());
            EXPECT_EQ(seen.back(), std::make_pair(std::string(c.name), std::string(c.pass)));
        }
        EXPECT_EQ(requests, sentSoFar);  // refusals send nothing
    }
}

TEST_F(AccountPanel, RefusalsInThePlayersLanguage) {
    serverURL = "none";
    startTitle("fr");
    openPanel();
    EXPECT_EQ(text("titleTxt"), "Connexion");
    loginThroughPanel("abc", "abcdef");
    EXPECT_EQ(text("statusTxt"), "L'identifiant doit contenir au moins 5 caractères");
    // Offline there is no server to send to: the network is missing, said so.
    loginThroughPanel("abcde", "abcdef");
    ASSERT_TRUE(waitFor([&] { return clientIdle(); }));
    EXPECT_EQ(text("statusTxt"), "Réseau introuvable");
}

TEST_F(AccountPanel, ANameWithMarkupIsDrawnAsItsCharacters) {
    const std::string name = "<color=#00FF00FF>Bob</color>";
    // Our own server refuses such a name; another server (or an old account) may still send one.
    startServer();
    nlohmann::json refused = serverPost("register/1", {{"username", name},
                                                       {"user_pass", "secret1"},
                                                       {"user_email", "bob@mail.com"},
                                                       {"user_id", "rbob1"},
                                                       {"account_type", "0"},
                                                       {"platform", "other"}});
    EXPECT_EQ(refused["errorcode"], 0) << refused;

    LocalHttpServer untrusted;
    untrusted.server.Post(R"(/register/.*)", [&](const httplib::Request&, httplib::Response& res) {
        nlohmann::json user = {{"user_id", "rbob1"},   {"username", name},  {"user_email", "bob@mail.com"},
                               {"account_type", "0"},  {"avatar_url", "0"}, {"user_exp", 0},
                               {"user_data", nullptr}, {"token", "t0k3n"}};
        res.set_content(nlohmann::json{{"errorcode", 1}, {"message", ""}, {"data", user}}.dump(),
                        "application/json");
    });
    untrusted.server.Post(R"(/savedata/.*)", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"errorcode":1,"message":"","data":{}})", "application/json");
    });
    serverURL = untrusted.start() + "/";
    startTitle();
    openPanel();
    registerThroughPanel("plainname", "secret1", "bob@mail.com");
    ASSERT_TRUE(waitFor([&] { return visible("accountInfoBox"); })) << text("statusTxt");
    EXPECT_EQ(text("usernameTxt"), name);
    EXPECT_EQ(text("profileUsernameTxt"), name);
    // What is drawn: the characters themselves, in the label's own colour.
    DrawList list;
    session->host().engine().buildDrawList(list);
    int found = 0;
    for (const auto& cmd : list.cmds) {
        if (cmd.type != DrawCmd::Type::Text) continue;
        std::string all;
        for (const auto& s : cmd.spans) all += s.text;
        if (all != name) continue;
        ++found;
        for (const auto& s : cmd.spans) EXPECT_NE(s.color, (Color{0, 255, 0, 255}));
    }
    EXPECT_EQ(found, 2);  // the account box and the profile view
    ASSERT_TRUE(waitFor([&] { return clientIdle(); }));
}

TEST_F(AccountPanel, ChoosingABuiltInAvatar) {
    startServer();
    startTitle();
    openPanel();
    registerThroughPanel("chooser", "secret1", "chooser@mail.com");
    ASSERT_TRUE(waitFor([&] { return visible("accountInfoBox") && clientIdle(); }));
    sounds();
    click("accountAvatarBtn");
    EXPECT_TRUE(visible("avatarOptionPanel"));
    click("avatarOption12");
    EXPECT_FALSE(visible("avatarOptionPanel"));
    EXPECT_TRUE(contains(sounds(), "touch"));
    EXPECT_EQ(control("avatarLoader")["sprite"], "avatar/12");  // as a script sees it
    EXPECT_EQ(control("profileAvatar")["sprite"], "avatar/12");
    EXPECT_EQ(storeString("avatar_url_new"), "12");
    // The choice goes to the server with a silent save.
    ASSERT_TRUE(waitFor([&] { return clientIdle(); }));
    nlohmann::json login = serverPost("login/1", {{"username", "chooser"}, {"user_pass", "secret1"}});
    EXPECT_EQ(login["data"]["avatar_url"], "12") << login;
}

TEST_F(AccountPanel, AGuestGetsNoAvatarPanel) {
    startTitle();
    openPanel();
    sounds();
    AccountGUI::instance->ClickShowAvatarOptionPanel();
    advance(1);
    EXPECT_FALSE(visible("avatarOptionPanel"));
    EXPECT_TRUE(contains(sounds(), "touch"));
}

TEST_F(AccountPanel, ShownAgainItKeepsItsBoxAndStatus) {
    startTitle();
    openPanel();
    click("showRegisterBtn");
    registerThroughPanel("abc", "abcdef", "a@mail.com");
    click("accountCloseBtn");
    EXPECT_FALSE(visible("accountPanel"));
    openPanel();
    EXPECT_TRUE(visible("registerBox"));
    EXPECT_EQ(text("statusTxt"), langText("username_must_5"));
}

TEST_F(AccountPanel, TheProfileViewShowsExperienceAndLevel) {
    struct Case {
        int exp;
        const char* level;
        float fill;  // experience / the total at which the next level starts
    };
    for (const Case& c : {Case{0, "Lv.0", 0.0f}, Case{3, "Lv.0", 0.75f}, Case{300, "Lv.8", 300.0f / 324.0f},
                          Case{324, "Lv.9", 324.0f / 400.0f}}) {
        SCOPED_TRACE(c.exp);
        startTitle();
        storeSet("exp_total", c.exp);
        send({{"cmd", "load"}, {"scene", "Title"}});
        EXPECT_EQ(text("profileLevelTxt"), c.level);
        EXPECT_EQ(text("profileExpTxt"), std::to_string(c.exp));
        EXPECT_FLOAT_EQ(node("profileExpLine")->scale().x, c.fill);
        EXPECT_FLOAT_EQ(node("profileExpLine")->scale().y, 1.0f);
    }
}

// The back key closes the account panel's topmost part before it asks to quit; only the
// server-data choice stays until it is answered.
TEST_F(AccountPanel, BackKeyClosesTheAvatarListThenThePanel) {
    startTitle();
    openPanel();
    Node* avatars = node("avatarOptionPanel");
    ASSERT_NE(avatars, nullptr);
    showNode(avatars, true);
    back();
    EXPECT_FALSE(visible("avatarOptionPanel"));
    EXPECT_TRUE(visible("accountPanel"));
    EXPECT_FALSE(visible("quitPanel"));

    AccountGUI::instance->showOptionBox();
    back();
    EXPECT_TRUE(visible("optionBox"));
    EXPECT_FALSE(visible("quitPanel"));
    showNode(node("optionBox"), false);

    back();
    EXPECT_FALSE(visible("accountPanel"));
    EXPECT_FALSE(visible("quitPanel"));
    back();
    EXPECT_TRUE(visible("quitPanel"));
}

// A quit question asked while the account panel is open is drawn above the panel.
TEST_F(AccountPanel, TheQuitQuestionShowsAboveThePanel) {
    startTitle();
    openPanel();
    TitleCanvasHandler::instance->ClickShowQuit();
    advance(1);
    ASSERT_TRUE(visible("quitPanel"));
    DrawList list;
    session->host().engine().buildDrawList(list);
    const NodeId account = node("accountCard")->id(), quit = node("quitCard")->id();
    int accountAt = -1, quitAt = -1;
    for (int i = 0; i < int(list.cmds.size()); ++i) {
        if (list.cmds[i].nodeId == account && accountAt < 0) accountAt = i;
        if (list.cmds[i].nodeId == quit && quitAt < 0) quitAt = i;
    }
    ASSERT_GE(accountAt, 0);
    EXPECT_GT(quitAt, accountAt);
    back();  // the question goes first, the panel stays
    EXPECT_FALSE(visible("quitPanel"));
    EXPECT_TRUE(visible("accountPanel"));
}

TEST_F(AccountPanel, PasswordInputsShowDots) {
    startTitle();
    openPanel();
    EXPECT_TRUE(node("loginPasswordInput")->password());
    EXPECT_TRUE(node("registerPasswordInput")->password());
    EXPECT_FALSE(node("registerEmailInput")->password());
}

// Enter goes from field to field as a phone keyboard's "next" key does, and the last one sends;
// each field tells the platform what it holds, for the password manager.
TEST_F(AccountPanel, EnterMovesThroughTheFormAndTheLastFieldSends) {
    startTitle();
    openPanel();
    const struct {
        const char* box;
        std::vector<std::pair<const char*, const char*>> fields;  // input, its autocomplete
    } forms[] = {
        {"loginBox", {{"loginUsernameInput", "username"}, {"loginPasswordInput", "current-password"}}},
        {"registerBox",
         {{"registerUsernameInput", "username"}, {"registerPasswordInput", "new-password"},
          {"registerEmailInput", "email"}}},
    };
    Input& in = session->host().engine().input();
    for (const auto& form : forms) {
        SCOPED_TRACE(form.box);
        if (!visible(form.box)) click(form.box == std::string("loginBox") ? "showLoginBtn" : "showRegisterBtn");
        type(form.fields[0].first, "abc");
        for (size_t i = 0; i < form.fields.size(); ++i) {
            Node* field = node(form.fields[i].first);
            EXPECT_EQ(field->autocomplete(), form.fields[i].second);
            ASSERT_EQ(in.focusedInput(), field);
            EXPECT_EQ(text("statusTxt"), "");
            in.enter();
            advance(1);
        }
        // Past the last field: sent, and refused by the game's own check (a name of three).
        EXPECT_EQ(text("statusTxt"), langText("username_must_5"));
        AccountGUI::instance->statusTxt->setText("");
    }
}

}  // namespace
}  // namespace tw
