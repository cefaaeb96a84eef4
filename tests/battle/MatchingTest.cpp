// Matching from the title's battle panel and from the lobby: the checks before a request, the
// close button's delay, the failure texts, and a real opponent found on a real twinline-server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <future>

#include "net/LazyLocalServer.h"
#include "CaptureServer.h"
#include "account/AccountManager.h"
#include "battle/BattleSelectModeUI.h"
#include "battle/SelectModeUI.h"
#include "e2e/TitleFixture.h"
#include "platform/server/LocalServer.h"
#include "state/Config.h"

namespace tw {
namespace {

using nlohmann::json;
using test::CaptureServer;

// Tests the matching of both screens, SelectModeUI on the title and BattleSelectModeUI in the
// lobby, through the driver's matching state: panel, text, close button, requests sent and answers
// received. Checks that stop before an answer run without a server, fixed answers come from a
// CaptureServer, and one full match runs against a local twinline-server. A scene has to be
// started before its screen instance or the store is used. Except in that full match, being logged
// in is just a flag in the store.
test::LazyLocalServer* g_matchingServer = test::LazyLocalServer::add("tw_matching_server_", 2);

// The error code 0 makes this a failure. The markup in the message shows whether a screen passes
// the server's text on unchanged.
constexpr const char* kNoOpponent = R"({"errorcode":0,"message":"No opponent <color=#FF0000FF>now</color>"})";

struct MatchingTest : TitleFixture {
    void startScene(const std::string& scene, json extra) {
        json cmd{{"cmd", "start"}, {"dataDir", dataDir.string()}, {"scene", scene}, {"seed", 7}};
        // The extra settings are merged last, so they win over the defaults above when a key
        // appears in both.
        for (auto& [k, v] : extra.items()) cmd[k] = v;
        ASSERT_EQ(send(cmd)["ok"], true);
        advance(1);
    }
    // This sets the local flag only and creates no account on a server. It is enough to get past
    // the login check before a request.
    void logInLocally() { storeSet("account_logined", 1); }
    json matching() { return state()["matching"]; }
    // Frames of no game time until cond holds; answers come in real time.
    bool waitFor(const std::function<bool()>& cond) { return waitUntil(cond, 15, false, 10); }
    // Tells only the first answer after a start: once the count is above zero it returns at once,
    // so a second matching in the same run would need another condition.
    bool waitForAnswer() {
        return waitFor([this] { return matching()["answers"].get<int>() > 0; });
    }
};

TEST_F(MatchingTest, TheTitlesBattleButtonOpensTheBattlePanel) {
    startScene("Title", {{"server", "none"}});
    EXPECT_FALSE(visible("battleModePanel"));
    click("btnBattle");
    EXPECT_TRUE(visible("battleModePanel"));
    EXPECT_TRUE(contains(sounds(), "touch"));
    EXPECT_FALSE(visible("matchingPanel"));
    click("battleModeBackBtn");
    EXPECT_FALSE(visible("battleModePanel"));
    EXPECT_TRUE(contains(sounds(), "touch"));
}

TEST_F(MatchingTest, NotLoggedInBothTitleButtonsOpenTheAccountPanel) {
    for (const char* button : {"battleQuickBtn", "battleLobbyBtn"}) {
        SCOPED_TRACE(button);
        // The network is on, so the missing login is the only thing that can hold the request
        // back.
        startScene("Title", {{"server", "none"}, {"online", true}});
        click("btnBattle");
        click(button);
        EXPECT_TRUE(visible("accountPanel"));
        EXPECT_EQ(scene(), "Title");
        json m = matching();
        EXPECT_FALSE(m["open"]);
        EXPECT_EQ(m["requestsSent"], 0);
    }
}

TEST_F(MatchingTest, LoggedInTheLobbyButtonStoresBattleModeAndOpensTheLobby) {
    startScene("Title", {{"server", "none"}});
    logInLocally();
    click("btnBattle");
    sounds();
    click("battleLobbyBtn");
    EXPECT_TRUE(contains(sounds(), "touch"));
    // The scene is checked one frame after the click.
    advance(1);
    EXPECT_EQ(scene(), "Battle");
    EXPECT_EQ(storeInt("game_mode"), 3);
}

// The click handlers are called on the instances, since each scene has its own matching screen.
// The network check comes after the login check, so the flag is set first.
TEST_F(MatchingTest, WithoutNetworkNothingIsSentAndTheCloseButtonShowsAtOnce) {
    for (const char* where : {"Title", "Battle"}) {
        SCOPED_TRACE(where);
        startScene(where, {{"server", "none"}, {"online", false}});
        logInLocally();
        if (std::string(where) == "Title")
            SelectModeUI::instance->ClickBattle();
        else
            BattleSelectModeUI::instance->ClickBattle();
        json m = matching();
        EXPECT_TRUE(m["open"]);
        EXPECT_EQ(m["infoText"], "Network not found");
        EXPECT_TRUE(m["closeButton"]);
        EXPECT_EQ(m["requestsSent"], 0);
        // The account client must not be left marked as busy, because a later request would then
        // wait behind one that was never sent.
        EXPECT_FALSE(AccountManager::instance->_isSendingData);
    }
}

// The title opens the account panel in the same situation, while the lobby leaves its matching
// panel closed and sends nothing.
TEST_F(MatchingTest, InTheLobbyNotLoggedInDoesNothing) {
    startScene("Battle", {{"server", "none"}, {"online", true}});
    BattleSelectModeUI::instance->ClickBattle();
    json m = matching();
    // Makes sure that the state describes the lobby's screen, so that the closed panel below is
    // the right one.
    EXPECT_EQ(m["screen"], "BattleSelectModeUI");
    EXPECT_FALSE(m["open"]);
    EXPECT_EQ(m["requestsSent"], 0);
}

TEST_F(MatchingTest, TheCloseButtonShowsFiveSecondsAfterMatchingStarts) {
    startScene("Title", {{"server", "none"}, {"online", true}});
    logInLocally();
    // Another request holds the account client: this one waits, so no answer comes early.
    AccountManager::instance->_isSendingData = true;
    click("btnBattle");
    click("battleQuickBtn");
    json m = matching();
    EXPECT_TRUE(m["open"]);
    EXPECT_EQ(m["infoText"], "AUTO MATCHING");
    EXPECT_FALSE(m["closeButton"]);
    // 4.9 s and then 0.15 s put the checks at 4.9 and 5.05 s, on either side of the 5 s limit.
    send({{"cmd", "advance"}, {"seconds", 4.9}});
    EXPECT_FALSE(matching()["closeButton"]);
    send({{"cmd", "advance"}, {"seconds", 0.15}});
    EXPECT_TRUE(matching()["closeButton"]);
    click("matchingCloseBtn");
    EXPECT_FALSE(matching()["open"]);
    // A second matching waits its own 5 s.
    click("battleQuickBtn");
    EXPECT_FALSE(matching()["closeButton"]);
    // Almost 10 s have passed since the first matching by now, so a delay still counted from that
    // start would already show the button.
    send({{"cmd", "advance"}, {"seconds", 4.9}});
    EXPECT_FALSE(matching()["closeButton"]);
    // The flag was raised by hand and no request will lower it, so the test does.
    AccountManager::instance->_isSendingData = false;
}

TEST_F(MatchingTest, AFailureShowsTheServersMessageOnTheTitleAndTheLobbysOwnText) {
    // The server lives outside the loop, so its list holds the requests of both screens when they
    // are counted at the end.
    CaptureServer server(kNoOpponent);
    struct Case {
        const char* scene;
        const char* text;
    };
    const Case cases[] = {{"Title", "No opponent <color=#FF0000FF>now</color>"},
                          {"Battle", "Network error! Please check!"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        startScene(c.scene, {{"server", server.url()}, {"online", true}});
        logInLocally();
        if (std::string(c.scene) == "Title")
            SelectModeUI::instance->ClickBattle();
        else
            BattleSelectModeUI::instance->ClickBattle();
        // The button is hidden until the answer comes. A failed answer then shows it without
        // waiting for the five seconds.
        EXPECT_FALSE(matching()["closeButton"]);
        ASSERT_TRUE(waitForAnswer());
        json m = matching();
        EXPECT_TRUE(m["open"]) << "the panel stays open";
        EXPECT_TRUE(m["closeButton"]);
        EXPECT_EQ(m["infoText"], c.text);
        EXPECT_EQ(scene(), c.scene);
    }
    // One opponent request a screen (the lobby also asks for the weekly result when it opens).
    size_t opponentRequests = 0;
    // The comparison is a bool, which adds 1 for each path that contains "getrecord/" and 0 for
    // the others.
    for (const auto& r : server.requests()) opponentRequests += r.path.find("getrecord/") != std::string::npos;
    EXPECT_EQ(opponentRequests, 2u);
}

TEST_F(MatchingTest, AnOpponentWithoutAChallengeBoardIsRefused) {
    // The answer reports success and its fields are filled in, but board "23" is one above the
    // highest board, 22. That alone has to keep the title on screen and battle mode unset.
    CaptureServer server(
        R"({"errorcode":1,"data":{"record_id":"5","replay_data":"0.0,0,1|1.0,END,END","user_id":"9",)"
        R"("chall_index":"23","username":"far","avatar_url":"1","user_exp":0}})");
    startScene("Title", {{"server", server.url()}, {"online", true}});
    logInLocally();
    SelectModeUI::instance->ClickBattle();
    ASSERT_TRUE(waitForAnswer());
    json m = matching();
    EXPECT_EQ(scene(), "Title");
    EXPECT_TRUE(m["closeButton"]);
    EXPECT_EQ(m["infoText"], "Network error! Please check!");
    EXPECT_NE(storeInt("game_mode"), 3);
}

// The whole text has to be a plain number from 1 to 22, and 0 means refused. "7a", " 7", "+7" and
// "3.0" must fail although a lenient conversion would read 7 or 3, and the last case is too large
// for an int.
TEST(MatchingBoards, OnlyChallengeBoardNumbersRead) {
    const std::pair<const char*, int> cases[] = {{"1", 1},  {"22", 22}, {"7", 7},   {"0", 0},  {"23", 0},
                                                 {"-3", 0}, {"", 0},    {"7a", 0},  {" 7", 0}, {"+7", 0},
                                                 {"3.0", 0}, {"99999999999999", 0}};
    for (auto [text, board] : cases) EXPECT_EQ(parseBattleBoard(text), board) << '"' << text << '"';
}

TEST_F(MatchingTest, ClosingThePanelKeepsTheRequestAndItsOpponentStartsTheBattle) {
    const std::string url = g_matchingServer->url();
    ASSERT_FALSE(url.empty()) << "no twinline-server";
    startScene("Title", {{"server", url}, {"online", true}});
    AccountManager& am = *AccountManager::instance;
    int registered = -1;
    am.onRegister = [&](bool ok, const json&, const std::string&) { registered = ok; };
    am.registerUser("matcher" + std::to_string(::getpid()), "secret-pass",
                    "m" + std::to_string(::getpid()) + "@example.com", "");
    // The client has to be idle as well, because a matching started while it is busy waits, and
    // the test expects its request to be out right after the click.
    ASSERT_TRUE(waitFor([&] { return registered != -1 && !am._isSendingData; }));
    ASSERT_EQ(registered, 1);
    ASSERT_TRUE(AccountManager::isLogined());
    click("btnBattle");
    // Matching and closing within one frame: the local server may answer before the next one.
    ASSERT_NE(SelectModeUI::instance, nullptr);
    SelectModeUI::instance->ClickBattle();
    SelectModeUI::instance->ClickCloseMatching();
    // Closing the panel hides it but does not take back the request that has just been sent.
    EXPECT_EQ(matching()["requestsSent"], 1);
    EXPECT_FALSE(matching()["open"]);
    ASSERT_TRUE(waitFor([this] { return scene() == "Main"; })) << "the answer still leads to the battle";
    const OpponentInfo& o = AccountManager::instance->_opponent;
    EXPECT_FALSE(o.replay_data.empty());
    EXPECT_EQ(storeInt("game_mode"), 3);
    // The opponent's board becomes the level. Since 0 is the parser's refusal, the next line makes
    // sure that the two do not merely agree on that.
    EXPECT_EQ(Config::getCurrentLevel(), parseBattleBoard(o.chall_index));
    EXPECT_GE(Config::getCurrentLevel(), 1);
    advance(2);
    EXPECT_EQ(state()["battle"]["opponent"]["username"], o.username);
}

}  // namespace
}  // namespace tw
