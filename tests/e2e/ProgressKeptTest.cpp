// A player's progress through the account's life, driven as a player would, against a real
// twinline-server: nothing the device earned is lost by registering, logging out, logging in
// elsewhere or an ended session.
#include <gtest/gtest.h>

#include <cmath>

#include "AccountPanelFixture.h"
#include "account/AccountManager.h"
#include "platform/device/DesktopDevice.h"

namespace tw {
namespace {

struct ProgressKept : AccountPanelFixture {
    // Wins the current level of the stored mode on a one-pair board, back on the title after.
    void winLevel() {
        ASSERT_EQ(send({{"cmd", "load"}, {"scene", "Main"}})["ok"], true);
        advance(1);
        ASSERT_EQ(send({{"cmd", "setBoard"}, {"picInfos", {{0, 0, 0, 0}, {0, 1, 1, 0}, {0, 0, 0, 0}}}})["ok"], true);
        ASSERT_EQ(send({{"cmd", "tapCell"}, {"row", 1}, {"col", 1}})["ok"], true);
        ASSERT_EQ(send({{"cmd", "tapCell"}, {"row", 1}, {"col", 2}})["ok"], true);
        send({{"cmd", "advance"}, {"seconds", 3}});
        ASSERT_EQ(send({{"cmd", "load"}, {"scene", "Title"}})["ok"], true);
        advance(1);
    }
    // The account's copy on the server, as another device reads it.
    nlohmann::json serverCopy() {
        const std::string uid = storeString("u_user_id"), token = storeString("account_token");
        nlohmann::json a = serverPost("getuserdata/" + uid, {{"user_id", uid}}, token);
        return a.is_object() ? a["data"] : nlohmann::json();
    }
    // Real seconds of play on the title (answers arrive in real time meanwhile).
    void play(double seconds) {
        for (int i = 0; i < int(seconds); ++i) {
            send({{"cmd", "advance"}, {"seconds", 1}});
            waitFor([&] { return clientIdle(); }, 2);
        }
    }
    bool stored(const std::string& key) { return send({{"cmd", "storeGet"}, {"key", key}})["exists"] == true; }
    void restartOn(const std::filesystem::path& dir) {
        dataDir = dir;
        startTitle();
    }
    // The same server 31 days later by its clock: every session has expired.
    void monthLater() {
        server->stop();
        server = std::make_unique<LocalServer>();
        LocalServerConfig c;
        c.executable = std::string(TWINLINE_BIN_DIR) + "/server/twinline-server";
        c.dataDir = serverDir;
        c.seedBots = 0;
        c.serverArgs = {"--clock-offset", std::to_string(31 * 24 * 3600)};
        std::promise<std::string> ready;
        server->start(c, [&ready](const std::string& url) { ready.set_value(url); });
        base = ready.get_future().get();
        ASSERT_FALSE(base.empty());
        serverPort = std::stoi(base.substr(base.rfind(':') + 1));
        AccountManager::useServer(base);
    }
    const std::string level1 = "mode_0_1_current_level";
};

TEST_F(ProgressKept, GuestRegistersPlaysLogsOutAndFindsEverythingOnAnotherDevice) {
    startServer();
    startTitle();
    winLevel();
    ASSERT_EQ(storeInt(level1), 2);
    const int guestExp = storeInt("exp_total");
    ASSERT_GT(guestExp, 0);

    openPanel();
    registerThroughPanel("traveller", "secret1", "traveller@mail.com");
    ASSERT_TRUE(waitFor([&] { return visible("accountInfoBox") && clientIdle(); })) << text("statusTxt");
    EXPECT_EQ(storeInt("exp_total"), guestExp) << "registering keeps the guest's experience";
    const std::string token = storeString("account_token");
    ASSERT_FALSE(token.empty());
    EXPECT_EQ(storeString("account_json").find(token), std::string::npos) << "the token is kept once";
    nlohmann::json copy = serverCopy();
    EXPECT_EQ(copy["user_exp"], guestExp);
    EXPECT_EQ(copy["user_data"]["store"][level1], 2) << copy;

    // More play: a level, a battle in the history, rubies spent; saved within half a minute.
    click("accountCloseBtn");
    winLevel();
    storeSet("battle_list_0", R"({"user_id":"b1","username":"Bot","avatar_url":"3","isWin":true,"rewardCups":2})");
    storeSet("num_of_battle", 1);
    storeSet("num_of_win", 1);
    storeSet("mode_2_4_current_level", 9);
    const int rubies = storeInt("ruby_total"), exp = storeInt("exp_total");
    play(30);
    copy = serverCopy();
    EXPECT_EQ(copy["user_data"]["store"][level1], 3) << copy;
    EXPECT_EQ(copy["user_data"]["store"]["mode_2_4_current_level"], 9);
    EXPECT_EQ(copy["user_data"]["total_ruby"], rubies);
    EXPECT_EQ(copy["user_exp"], exp);

    // Logout saves first, then wipes.
    storeSet("mode_1_0_current_level", 4);
    openPanel();
    click("logoutBtn");
    ASSERT_TRUE(waitFor([&] { return visible("loginBox"); })) << text("statusTxt");
    EXPECT_FALSE(stored(level1)) << "the device is wiped";
    nlohmann::json login = serverPost("login/1", {{"username", "traveller"}, {"user_pass", "secret1"}});
    EXPECT_EQ(login["data"]["user_data"]["store"]["mode_1_0_current_level"], 4) << "saved before the wipe";

    // Another device: its own small progress, then the server's copy taken whole.
    session.reset();
    session = std::make_unique<DriverSession>(AppOptions{});
    const std::filesystem::path first = dataDir;
    restartOn(first.string() + "_other");
    openPanel();
    loginThroughPanel("traveller", "secret1");
    ASSERT_TRUE(waitFor([&] { return visible("optionBox"); })) << text("statusTxt");
    const std::string server = text("optionServerTxt"), device = text("optionDeviceTxt");
    EXPECT_NE(server.find(std::to_string(rubies)), std::string::npos) << server;
    EXPECT_NE(server.find("Classic 3"), std::string::npos) << server;
    EXPECT_NE(server.find("Challenge 9"), std::string::npos) << server;
    EXPECT_NE(device.find("Classic 1"), std::string::npos) << device;
    click("useServerBtn");
    EXPECT_EQ(text("scoreLevel0"), "3/1000") << "the title shows the levels taken";
    EXPECT_EQ(storeInt(level1), 3);
    EXPECT_EQ(storeInt("mode_1_0_current_level"), 4);
    EXPECT_EQ(storeInt("mode_2_4_current_level"), 9);
    EXPECT_EQ(storeInt("exp_total"), exp);
    EXPECT_EQ(storeInt("ruby_total"), rubies);
    EXPECT_EQ(storeInt("num_of_win"), 1);
    EXPECT_NE(storeString("battle_list_0").find("Bot"), std::string::npos);
    EXPECT_EQ(text("rubyTotalTxt"), std::to_string(rubies));
    EXPECT_EQ(text("profileLevelTxt"), "Lv." + std::to_string(int(std::sqrt(float(exp)) * 0.5f)));
    std::filesystem::remove_all(first.string() + "_other");
    dataDir = first;
}

TEST_F(ProgressKept, LogoutOfflineWarnsAndCancellingKeepsEverything) {
    startServer();
    startTitle();
    openPanel();
    registerThroughPanel("offliner", "secret1", "offliner@mail.com");
    ASSERT_TRUE(waitFor([&] { return visible("accountInfoBox") && clientIdle(); }));
    storeSet("mode_0_3_current_level", 12);
    session->host().device().setOnline(false);
    click("logoutBtn");
    ASSERT_TRUE(waitFor([&] { return visible("logoutWarnBox"); }));
    EXPECT_EQ(text("logoutWarnTxt"), langText("logout_unsaved_warning"));
    click("logoutCancelBtn");
    EXPECT_FALSE(visible("logoutWarnBox"));
    EXPECT_EQ(storeInt("account_logined"), 1);
    EXPECT_EQ(storeInt("mode_0_3_current_level"), 12);
    EXPECT_TRUE(visible("accountInfoBox"));

    // Back online the same logout saves, then wipes; the server has the level.
    session->host().device().setOnline(true);
    click("logoutBtn");
    ASSERT_TRUE(waitFor([&] { return visible("loginBox"); }));
    nlohmann::json login = serverPost("login/1", {{"username", "offliner"}, {"user_pass", "secret1"}});
    EXPECT_EQ(login["data"]["user_data"]["store"]["mode_0_3_current_level"], 12) << login;

    // Refused as offline again, the player may log out anyway: then the wipe happens.
    loginThroughPanel("offliner", "secret1");
    ASSERT_TRUE(waitFor([&] { return visible("optionBox"); }));
    click("useServerBtn");
    storeSet("mode_0_3_current_level", 13);
    session->host().device().setOnline(false);
    click("logoutBtn");
    ASSERT_TRUE(waitFor([&] { return visible("logoutWarnBox"); }));
    click("logoutAnywayBtn");
    EXPECT_TRUE(visible("loginBox"));
    EXPECT_EQ(storeInt("account_logined"), 0);
    EXPECT_FALSE(stored("mode_0_3_current_level"));
}

TEST_F(ProgressKept, AnEndedSessionAsksForThePasswordAndLosesNothing) {
    startServer();
    startTitle();
    openPanel();
    registerThroughPanel("sleeper", "secret1", "sleeper@mail.com");
    ASSERT_TRUE(waitFor([&] { return visible("accountInfoBox") && clientIdle(); }));
    click("accountCloseBtn");

    monthLater();

    storeSet("mode_0_1_current_level", 6);
    play(30);  // the automatic save is refused
    ASSERT_TRUE(waitFor([&] { return visible("accountPanel") && visible("loginBox"); }));
    EXPECT_EQ(text("loginUsernameInput"), "sleeper");
    EXPECT_EQ(text("statusTxt"), langText("session_ended"));
    EXPECT_EQ(storeInt("mode_0_1_current_level"), 6) << "nothing wiped";

    type("loginPasswordInput", "secret1");
    click("loginBtn");
    ASSERT_TRUE(waitFor([&] { return visible("optionBox"); })) << text("statusTxt");
    click("useLocalBtn");
    ASSERT_TRUE(waitFor([&] { return clientIdle(); }));
    EXPECT_EQ(serverCopy()["user_data"]["store"]["mode_0_1_current_level"], 6);
    EXPECT_EQ(storeString("account_relogin_name"), "");
}

// Quitting right after a change still sends it (best effort, within a moment).
TEST_F(ProgressKept, QuittingSendsWhatChangedSinceTheLastSave) {
    startServer();
    startTitle();
    openPanel();
    registerThroughPanel("quitter", "secret1", "quitter@mail.com");
    ASSERT_TRUE(waitFor([&] { return visible("accountInfoBox") && clientIdle(); }));
    const std::string uid = storeString("u_user_id"), token = storeString("account_token");
    storeSet("mode_1_2_current_level", 5);
    const auto began = std::chrono::steady_clock::now();
    session.reset();  // the game ends
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    EXPECT_LT(ms, 2000) << "the quit waits at most a moment";
    nlohmann::json copy = serverPost("getuserdata/" + uid, {{"user_id", uid}}, token);
    EXPECT_EQ(copy["data"]["user_data"]["store"]["mode_1_2_current_level"], 5) << copy;
}

// The choice left open when the game ended is asked again; until then the server's copy stays.
TEST_F(ProgressKept, AChoiceLeftOpenIsAskedAgainAfterARestart) {
    startServer();
    startTitle();
    openPanel();
    registerThroughPanel("chooser", "secret1", "chooser@mail.com");
    ASSERT_TRUE(waitFor([&] { return visible("accountInfoBox") && clientIdle(); }));
    click("logoutBtn");
    ASSERT_TRUE(waitFor([&] { return visible("loginBox"); }));
    storeSet("mode_0_2_current_level", 8);
    loginThroughPanel("chooser", "secret1");
    ASSERT_TRUE(waitFor([&] { return visible("optionBox") && clientIdle(); }));
    session.reset();  // quit without choosing
    session = std::make_unique<DriverSession>(AppOptions{});
    startTitle();
    EXPECT_EQ(storeInt("account_choice_pending"), 1);
    EXPECT_EQ(storeInt("account_logined"), 1);
    ASSERT_TRUE(waitFor([&] { return visible("optionBox"); }));
    play(30);
    nlohmann::json copy = serverCopy();
    EXPECT_FALSE(copy["user_data"]["store"].contains("mode_0_2_current_level")) << "nothing sent before the choice";
    click("useLocalBtn");
    ASSERT_TRUE(waitFor([&] { return clientIdle(); }));
    EXPECT_EQ(serverCopy()["user_data"]["store"]["mode_0_2_current_level"], 8);
}

// A logout whose save is refused because the session ended asks for the password, wipes nothing.
TEST_F(ProgressKept, ALogoutAfterTheSessionEndedAsksForThePasswordFirst) {
    startServer();
    startTitle();
    openPanel();
    registerThroughPanel("leaver", "secret1", "leaver@mail.com");
    ASSERT_TRUE(waitFor([&] { return visible("accountInfoBox") && clientIdle(); }));
    monthLater();
    storeSet("mode_0_4_current_level", 3);
    click("logoutBtn");
    ASSERT_TRUE(waitFor([&] { return visible("loginBox") && clientIdle(); }));
    EXPECT_FALSE(visible("logoutWarnBox"));
    EXPECT_EQ(text("loginUsernameInput"), "leaver");
    EXPECT_EQ(text("statusTxt"), langText("session_ended"));
    EXPECT_EQ(storeInt("mode_0_4_current_level"), 3) << "nothing wiped";
}

// Ended while the lobby is open: the lobby shows the server's word, the title asks again.
TEST_F(ProgressKept, AnEndedSessionInTheLobbyShowsTheServersMessage) {
    startServer();
    startTitle();
    openPanel();
    registerThroughPanel("lobbyist", "secret1", "lobbyist@mail.com");
    ASSERT_TRUE(waitFor([&] { return visible("accountInfoBox") && clientIdle(); }));
    ASSERT_EQ(send({{"cmd", "load"}, {"scene", "Battle"}})["ok"], true);
    advance(1);
    // The lobby's own first request is answered before the session ends, so that the matching
    // is what finds it ended (an earlier answer would log out before the tap).
    ASSERT_TRUE(waitFor([&] { return clientIdle(); }));
    monthLater();
    click("btnBattle");
    // The matching's answer replaces its waiting text.
    ASSERT_TRUE(waitFor([&] {
        const std::string t = text("lobbyMatchingInfoTxt");
        return clientIdle() && !t.empty() && t != langText("auto_matching");
    }));
    EXPECT_EQ(text("lobbyMatchingInfoTxt"), "Please log in again");
    ASSERT_EQ(send({{"cmd", "load"}, {"scene", "Title"}})["ok"], true);
    ASSERT_TRUE(waitFor([&] { return visible("accountPanel") && visible("loginBox"); }));
    EXPECT_EQ(text("loginUsernameInput"), "lobbyist");
    EXPECT_EQ(text("statusTxt"), langText("session_ended"));
}

}  // namespace
}  // namespace tw
