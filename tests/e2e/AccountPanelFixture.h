#pragma once
#include <httplib.h>

#include <functional>
#include <future>
#include <memory>
#include <string>

#include "TitleFixture.h"
#include "account/AccountManager.h"
#include "platform/server/LocalServer.h"

namespace tw {

// The title scene through the driver, with a real twinline-server on 127.0.0.1 when asked.
struct AccountPanelFixture : TitleFixture {
    std::unique_ptr<LocalServer> server;
    int serverPort = 0;
    std::string serverDir;
    std::string base;  // the server's address, ending with "/"

    // Where the account client sends its requests; nothing listens on port 9, so a request
    // there fails at once on the transport.
    std::string serverURL = "http://127.0.0.1:9/";
    bool online = true;  // the device's network state (the servers here are on 127.0.0.1)

    void TearDown() override {
        session.reset();
        if (server) server->stop();
        if (!serverDir.empty()) std::filesystem::remove_all(serverDir);
        TitleFixture::TearDown();
    }

    void startServer() {
        serverDir = dataDir.string() + "_server";
        std::filesystem::create_directories(serverDir);
        server = std::make_unique<LocalServer>();
        LocalServerConfig c;
        c.executable = std::string(TWINLINE_BIN_DIR) + "/server/twinline-server";
        c.dataDir = serverDir;
        c.seedBots = 0;
        std::promise<std::string> ready;
        server->start(c, [&ready](const std::string& url) { ready.set_value(url); });
        base = ready.get_future().get();
        ASSERT_FALSE(base.empty()) << "the game server did not start";
        serverPort = std::stoi(base.substr(base.rfind(':') + 1));
        serverURL = base;
    }

    // The title with the account client on serverURL.
    void startTitle(const std::string& lang = "") {
        nlohmann::json cmd = {{"cmd", "start"}, {"dataDir", dataDir.string()}, {"scene", "Title"},
                              {"seed", 7},      {"server", serverURL},         {"online", online}};
        if (!lang.empty()) cmd["lang"] = lang;
        nlohmann::json a = send(cmd);
        ASSERT_EQ(a["ok"], true) << a;
        advance(1);
    }

    void type(const std::string& name, const std::string& text) {
        nlohmann::json a = send({{"cmd", "type"}, {"name", name}, {"text", text}});
        EXPECT_EQ(a["ok"], true) << name << ": " << a;
    }
    std::string langText(const std::string& key) { return send({{"cmd", "text"}, {"key", key}})["text"]; }

    // Runs frames (and lets real time pass for the network) until pred holds, at most `seconds`.
    bool waitFor(const std::function<bool()>& pred, double seconds = 15) {
        return waitUntil(pred, seconds, true, 2);
    }
    // The account client has no request on its way.
    bool clientIdle() {
        AccountManager* am = AccountManager::instance;
        return am && am->requestsInFlight() == 0 && !am->_isSendingData;
    }

    void openPanel() {
        click("accountButton");
        ASSERT_TRUE(visible("accountPanel"));
    }
    void registerThroughPanel(const std::string& name, const std::string& pass, const std::string& email) {
        if (!visible("registerBox")) click("showRegisterBtn");
        type("registerUsernameInput", name);
        type("registerPasswordInput", pass);
        type("registerEmailInput", email);
        click("registerBtn");
    }
    void loginThroughPanel(const std::string& name, const std::string& pass) {
        if (!visible("loginBox")) click("showLoginBtn");
        type("loginUsernameInput", name);
        type("loginPasswordInput", pass);
        click("loginBtn");
    }

    // Straight to the server, as another device of the same player would.
    nlohmann::json serverPost(const std::string& path, const httplib::Params& form,
                              const std::string& token = "") {
        httplib::Client cli("127.0.0.1", serverPort);
        httplib::Headers h;
        if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
        auto res = cli.Post(("/" + path).c_str(), h, form);
        if (!res) return nullptr;
        return nlohmann::json::parse(res->body, nullptr, false);
    }
};

}  // namespace tw
