/*
 * Checks what the account client puts on the wire and when it sends, using a local server that
 * records requests and gives fixed successful answers by path. A test logs in without a request,
 * calls the client, runs frames until nothing is in flight, then compares the recorded address,
 * form fields and token with what it expects. The stall time keeps a request open, so that the
 * busy flag, the battle retry and scene changes can be tested in the middle of it. Real waiting
 * passes no game time; that moves when a test advances it, which the retry test depends on.
 */
#include <gtest/gtest.h>

#include "account/AccountFixture.h"
#include "account/AccountKeys.h"
#include "account/ScriptedServer.h"
#include "account/wire/FormBody.h"
#include "state/Config.h"

namespace tw::test {
namespace {

const std::string kOpponent =
    R"({"record_id":"r9","replay_data":"0.0,0,0|1.5,1,0|3.0,END,END","user_id":"bot3","chall_index":"12",)"
    R"("username":"Bot Three","avatar_url":"5","user_exp":410})";

// What each request sends, and the machinery around it: busy flag, retry, throttle.
struct AccountRequestsTest : AccountFixture {
    std::unique_ptr<ScriptedServer> server;
    // Read by the handler at each request, so a test can slow down one request and speed up the
    // next.
    double stall = 0;  // seconds every answer waits

    void SetUp() override {
        AccountFixture::SetUp();
        // A plain success is the default, and the path picks a richer body. Searching backwards
        // from position 0 matches only at the start, so "/login/" inside an escaped id would not
        // count.
        server = std::make_unique<ScriptedServer>([this](const ScriptedServer::Seen& s) {
            ScriptedServer::Reply r{200, envelope(1, ""), stall};
            if (s.path.rfind("/getrecord/", 0) == 0) r.body = envelope(1, "", kOpponent);
            if (s.path.rfind("/getweekly_battle_result/", 0) == 0)
                r.body =
                    envelope(1, "", R"({"weekly_cups_id":"8","rewards":[],"legends":[],"weekly_ranks":[]})");
            if (s.path.rfind("/login/", 0) == 0 || s.path.rfind("/register/", 0) == 0)
                r.body = envelope(1, "", R"({"user_id":"u1","username":"one","user_exp":5,"token":"tok1"})");
            return r;
        });
        ASSERT_TRUE(start(server->url())["ok"]);
    }
    void TearDown() override {
        AccountFixture::TearDown();
        server.reset();
    }
    // The answer is built by the JSON library and not by joining text, so ids with special
    // characters reach the client unchanged.
    void loginAs(const std::string& uid, const std::string& token = "tok1") {
        const std::string answer = envelope(1, "", nlohmann::json{{"user_id", uid}, {"token", token}}.dump());
        am()._updateStringToUserData(answer, nlohmann::json::parse(answer));
        AccountManager::isLogined(true);
    }
    // With no request recorded this gives an empty record, so a comparison fails in the ordinary
    // way instead of reading the end of an empty list.
    ScriptedServer::Seen lastSeen() {
        auto all = server->seen();
        return all.empty() ? ScriptedServer::Seen{} : all.back();
    }
    wire::Form form(const ScriptedServer::Seen& s) { return wire::parseFormBody(s.body); }
};

TEST_F(AccountRequestsTest, EachRequestGoesToItsAddressWithItsFieldsAndTheTokenWhereItNamesAUser) {
    loginAs("u1");
    Config::setRuby(45);
    Config::setExp(300);
    Config::weeklyCups(35);
    // With an avatar pending the save would carry one more field, and the field count below would
    // not match.
    Config::needUpdateAvatar(false);
    struct Case {
        const char* what;
        std::function<void()> send;
        std::string target;
        wire::FormFields fields;
        bool token;
    };
    // The values come from the setup above: 45 rubies, 300 experience and 35 weekly cups, the last
    // as part of an address. The save's user_data is JSON sent as text and compared as text, so
    // its key order counts. The login's name and password hold a space, & and =, which would split
    // or change the fields if they were not escaped in the form body.
    const Case cases[] = {
        {"battle", [&] { am().sendBattleRequest(); }, "/getrecord/u1/22", {{"ruby", "45"}}, true},
        {"weekly cups",
         [&] { am().sendWeeklyCupsRequest(); },
         "/getweeklycups/35/u1",
         {{"user_id", "u1"}},
         true},
        {"battle result",
         [&] { am().sendBattleWeeklyCupsResultRequest(); },
         "/getweekly_battle_result/u1/0",
         {{"user_exp", "300"}},
         true},
        {"save",
         [&] { am().saveDataToServer(true); },
         "/savedata/u1",
         {{"total_ruby", "45"}, {"user_exp", "300"}, {"user_data", R"({"store":{"weekly_cups":35},"total_ruby":45})"}},
         true},
        {"restore", [&] { am().restoreDataFromServer(true); }, "/getuserdata/u1", {{"user_id", "u1"}}, true},
        {"login",
         [&] { am().login("one two", "p&ss=word"); },
         "/login/1",
         {{"username", "one two"}, {"user_pass", "p&ss=word"}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The number of requests so far is also the index of the next one, which stays right even
        // when a second request follows.
        const size_t before = server->seen().size();
        c.send();
        ASSERT_TRUE(settle());
        // A login is followed by its silent save: the first new request is the one.
        ASSERT_GE(server->seen().size(), before + 1);
        ScriptedServer::Seen s = server->seen()[before];
        EXPECT_EQ(s.target, c.target);
        wire::Form f = form(s);
        // Comparing the sizes catches a field too many; the loop below finds missing and wrong
        // ones.
        EXPECT_EQ(f.size(), c.fields.size()) << s.body;
        for (auto& [k, v] : c.fields) {
            ASSERT_EQ(f.count(k), 1u) << k;
            EXPECT_EQ(f.find(k)->second, v) << k;
        }
        // The client holds tok1 during the login as well, so the empty header shows that a login
        // leaves the token out on purpose.
        EXPECT_EQ(s.authorization, c.token ? "Bearer tok1" : "");
        ASSERT_TRUE(settle());  // the silent save after the login
    }
}

TEST_F(AccountRequestsTest, LogoutAsksTheServerToEndTheSessionAndIgnoresItsAnswer) {
    // A token other than the usual one shows that the header comes from the session being ended.
    loginAs("u1", "tok-bye");
    am().logout();
    ASSERT_TRUE(settle());
    ASSERT_EQ(server->seen().size(), 1u);
    EXPECT_EQ(lastSeen().target, "/logout/u1");
    EXPECT_EQ(lastSeen().authorization, "Bearer tok-bye");
    EXPECT_FALSE(am()._isSendingData) << "it does not hold the busy flag";
    // A guest has no session to end: nothing is sent.
    am().logout();
    ASSERT_TRUE(settle());
    EXPECT_EQ(server->seen().size(), 1u);
    EXPECT_TRUE(reports.calls.empty());
}

TEST_F(AccountRequestsTest, TheSaveSendsTheAvatarOnlyWhileItIsPending) {
    loginAs("u1");
    am()._user.avatar_url = "9";
    for (bool pending : {true, false}) {
        // Set in both rounds, because a successful save clears it by itself.
        Config::needUpdateAvatar(pending);
        am().saveDataToServer(true);
        ASSERT_TRUE(settle());
        wire::Form f = form(lastSeen());
        EXPECT_EQ(f.count("avatar_url"), pending ? 1u : 0u);
        if (pending) {
            EXPECT_EQ(f.find("avatar_url")->second, "9");
        }
    }
}

TEST_F(AccountRequestsTest, RegistrationMakesItsIdFromTheClockAndTheDeviceAndNamesThePlatform) {
    // The generated id is "r", the clock's seconds and the device id: 1812345678 and dev42 give
    // r1812345678dev42.
    device.now = 1'812'345'678;
    am().registerUser("newbie", "pw", "n@example.com", "");
    ASSERT_TRUE(waitFor([&] { return reports.count("register") == 1; }));
    auto all = server->seen();
    ASSERT_GE(all.size(), 1u);
    EXPECT_EQ(all[0].target, "/register/1");
    wire::Form f = form(all[0]);
    EXPECT_EQ(f.find("user_id")->second, "r1812345678dev42");
    EXPECT_EQ(f.find("account_type")->second, "0");
    EXPECT_EQ(f.find("platform")->second, "android");
    EXPECT_EQ(f.find("user_email")->second, "n@example.com");
    EXPECT_EQ(all[0].authorization, "");
    // A registration is followed at once by a silent save to the new account, with its token.
    ASSERT_TRUE(settle());
    all = server->seen();
    // Exactly two: the registration and its save. The save goes to u1, the id in the server's
    // answer, and not to the id the client had made up.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].target, "/savedata/u1");
    EXPECT_EQ(all[1].authorization, "Bearer tok1");
    // The save is silent and succeeds, so just the registration is reported.
    EXPECT_EQ(reports.count("save"), 0u);
    // A given id is sent as it is.
    AccountManager::isLogined(false);
    am().registerUser("other", "pw", "o@example.com", "chosen-id");
    ASSERT_TRUE(settle());
    // Index 2 is the second registration, after the first one and its save at 0 and 1.
    EXPECT_EQ(form(server->seen()[2]).find("user_id")->second, "chosen-id");
}

TEST_F(AccountRequestsTest, IdsThatCouldChangeTheAddressAreEscapedAndPlainIdsAreNot) {
    // Letters, digits and - _ . ~ stay as they are. In the second id / becomes %2F, ? becomes %3F,
    // = becomes %3D and # becomes %23, so the whole id remains one path segment and cannot start a
    // query or climb to another path.
    for (auto [id, path] : {std::pair<std::string, std::string>{"r123abc-_.~", "/savedata/r123abc-_.~"},
                            {"../admin?x=1#y", "/savedata/..%2Fadmin%3Fx%3D1%23y"},
                            {"a b/c", "/savedata/a%20b%2Fc"}}) {
        SCOPED_TRACE(id);
        loginAs(id);
        am().saveDataToServer(true);
        ASSERT_TRUE(settle());
        EXPECT_EQ(lastSeen().target, path);
    }
}

TEST_F(AccountRequestsTest, ABusyClientRefusesNewRequestsSilently) {
    loginAs("u1");
    // Long enough that the save is still open while the calls below are made; they would otherwise
    // be sent and not refused.
    stall = 0.3;
    am().saveDataToServer(true);
    ASSERT_TRUE(am()._isSendingData);
    am().login("one", "pw");
    am().registerUser("one", "pw", "e@example.com", "");
    am().saveDataToServer(false);
    am().sendWeeklyCupsRequest();
    am().restoreDataFromServer(false);
    // The refused call asked for a shown save. Had it changed the flag before checking for a
    // running request, the open silent save would report its end.
    EXPECT_TRUE(am()._isBackgroundSave) << "a refused save leaves the running one's silence";
    ASSERT_TRUE(settle());
    // One request in all means that the refused calls are dropped, not queued for later.
    EXPECT_EQ(server->seen().size(), 1u);
    EXPECT_TRUE(reports.calls.empty());
    EXPECT_FALSE(am()._isSendingData);
    // Restore also needs a logged-in account.
    AccountManager::isLogined(false);
    am().restoreDataFromServer(false);
    ASSERT_TRUE(settle());
    EXPECT_EQ(server->seen().size(), 1u);
}

TEST_F(AccountRequestsTest, ABusyBattleRequestRetriesEveryTwoSecondsOfGameTime) {
    loginAs("u1");
    stall = 0.4;
    am().saveDataToServer(true);
    // Unlike the other requests, a battle request made while the client is busy is kept and tried
    // again.
    am().sendBattleRequest();
    EXPECT_EQ(server->count("/getrecord/"), 0u);
    // The save ends with no game time passing: the retry has not come yet.
    ASSERT_TRUE(settle());
    EXPECT_FALSE(am()._isSendingData);
    EXPECT_EQ(server->count("/getrecord/"), 0u);
    // 1.9 s is just short of the two-second interval and the 0.2 s below bring it to 2.1 s, so the
    // retry must fall between the two. The client is free the whole time, which shows that the
    // interval decides and not the end of the save.
    advance(1.9);
    ASSERT_TRUE(settle());
    EXPECT_EQ(server->count("/getrecord/"), 0u);
    stall = 0;
    advance(0.2);
    ASSERT_TRUE(waitFor([&] { return reports.count("battle") == 1; }));
    EXPECT_EQ(server->count("/getrecord/"), 1u);
    ASSERT_TRUE(reports.last("battle")->ok);
    EXPECT_EQ(reports.last("battle")->message, "");
    OpponentInfo o = am().getOpponentInfo();
    EXPECT_EQ(o.record_id, "r9");
    EXPECT_EQ(o.replay_data, "0.0,0,0|1.5,1,0|3.0,END,END");
    EXPECT_EQ(o.user_id, "bot3");
    EXPECT_EQ(o.chall_index, "12");
    EXPECT_EQ(o.username, "Bot Three");
    EXPECT_EQ(o.avatar_url, "5");
    EXPECT_EQ(o.user_exp, 410);
    // Once sent, it is not sent again.
    advance(4);
    ASSERT_TRUE(settle());
    EXPECT_EQ(server->count("/getrecord/"), 1u);
}

TEST_F(AccountRequestsTest, TheBattleResultIsSentAtMostOncePerThousandSecondsElseTheCachedAnswer) {
    loginAs("u1");
    // 1,800,000,000 still fits in 32 bits, whose upper end is 2,147,483,647.
    const int now = int(device.now);
    struct Case {
        const char* what;
        int sentAgo;
        bool online;
        std::string cached;
        bool sends;
        bool reportsCached;
    };
    // The limit is strict: after 1000 s the cached answer is still used, after 1001 s a request
    // goes out. Being offline also falls back to the cache, and with nothing cached nothing is
    // reported. The last row takes the full clock value off, so the stored time is 0.
    const Case cases[] = {
        {"999 s, cached", 999, true, "CACHED", false, true},
        {"1000 s, cached", 1000, true, "CACHED", false, true},
        {"999 s, nothing cached", 999, true, "", false, false},
        {"1001 s, online", 1001, true, "CACHED", true, false},
        {"1001 s, offline", 1001, false, "CACHED", false, true},
        {"never, online", now, true, "", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reports.calls.clear();
        device.online = c.online;
        AccountManager::lastSendingBattleResultTime(now - c.sentAgo);
        AccountManager::lastWeeklyCupsInfo(c.cached);
        const size_t before = server->count("/getweekly_battle_result/");
        am().sendBattleWeeklyCupsResultRequest();
        // The cached answer comes at once, with false; a sending reports only with the answer.
        EXPECT_EQ(reports.count("result"), c.reportsCached ? 1u : 0u);
        if (c.reportsCached) {
            EXPECT_FALSE(reports.last("result")->ok);
            EXPECT_EQ(reports.last("result")->message, "CACHED");
        }
        // Checked before the answer is in: the time is taken at the sending, so a slow answer does
        // not let a second request through.
        EXPECT_EQ(AccountManager::lastSendingBattleResultTime(), c.sends ? now : now - c.sentAgo);
        ASSERT_TRUE(settle());
        EXPECT_EQ(server->count("/getweekly_battle_result/"), before + (c.sends ? 1 : 0));
        if (c.sends) {
            ASSERT_EQ(reports.count("result"), 1u);
            EXPECT_TRUE(reports.last("result")->ok);
            EXPECT_NE(reports.last("result")->message.find("\"weekly_cups_id\":\"8\""), std::string::npos);
            // The cache holds the very text that was reported, ready for the next throttled call.
            EXPECT_EQ(AccountManager::lastWeeklyCupsInfo(), reports.last("result")->message);
        }
    }
    // A result request ignores the busy flag.
    device.online = true;
    stall = 0.3;
    am().saveDataToServer(true);
    // Makes the request due, since the sending in the last case above set the time to now.
    AccountManager::lastSendingBattleResultTime(0);
    am().sendBattleWeeklyCupsResultRequest();
    EXPECT_EQ(am().requestsInFlight(), 2u);
    ASSERT_TRUE(settle());
}

TEST_F(AccountRequestsTest, AFreshBattleResultThatFindsNoHandlerIsHandedOnAsFreshOnce) {
    loginAs("u1");
    device.online = true;
    const int now = int(device.now);
    auto handler = [this](bool update, const std::string& j) {
        reports.calls.push_back({"result", update, nullptr, j});
    };
    // The lobby is left before the answer: nobody pays its rewards.
    am().onGetBattleResult = nullptr;
    AccountManager::lastSendingBattleResultTime(0);
    am().sendBattleWeeklyCupsResultRequest();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(AccountManager::weeklyResultUnread());
    const std::string kept = AccountManager::lastWeeklyCupsInfo();
    ASSERT_FALSE(kept.empty());

    struct Case {
        const char* what;
        int sentAgo;
        bool unreadBefore;
        std::vector<bool> reported;  // needUpdate of each report, in order
        bool sends;
    };
    // An unread answer is reported as fresh even within the thousand seconds, and reporting it
    // clears the mark, so the second row gets false. In the third row the kept answer comes first
    // and the new request's answer second, both as fresh.
    const Case cases[] = {
        {"next visit within 1000 s: the kept answer, as fresh", 10, true, {true}, false},
        {"and the one after: cached", 20, false, {false}, false},
        {"unread and due: the kept answer, then the new one", 1001, true, {true, true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reports.calls.clear();
        // The mark, the cache and the time are all set for each row, so no row depends on how the
        // one before it ended.
        AccountManager::weeklyResultUnread(c.unreadBefore);
        AccountManager::lastWeeklyCupsInfo(kept);
        AccountManager::lastSendingBattleResultTime(now - c.sentAgo);
        const size_t before = server->count("/getweekly_battle_result/");
        am().onGetBattleResult = handler;
        am().sendBattleWeeklyCupsResultRequest();
        ASSERT_TRUE(settle());
        EXPECT_EQ(server->count("/getweekly_battle_result/"), before + (c.sends ? 1 : 0));
        ASSERT_EQ(reports.count("result"), c.reported.size());
        for (size_t i = 0; i < c.reported.size(); ++i) {
            EXPECT_EQ(reports.calls[i].ok, c.reported[i]) << i;
            // The server gives the same body each time, so the new answer's text equals the kept
            // one as well.
            EXPECT_EQ(reports.calls[i].message, kept) << i;
        }
        EXPECT_FALSE(AccountManager::weeklyResultUnread());
    }
}

TEST_F(AccountRequestsTest, AHandlerOfASceneThatIsGoneIsNeverCalled) {
    loginAs("u1");
    // Keeps the battle answer outstanding while the scene changes below.
    stall = 0.3;
    int calls = 0;
    am().onGetBattleInfo = [&calls](bool, const std::string&) { ++calls; };
    am().sendBattleRequest();
    // The client outlives the scene but its handlers must not: they may refer to objects that went
    // with the old scene. The pointer is kept to show that the same client is still in place after
    // the load.
    AccountManager* kept = AccountManager::instance;
    auto loaded = send({{"cmd", "load"}, {"scene", "AccountProbeB"}});
    ASSERT_TRUE(loaded["ok"]) << loaded.dump();
    EXPECT_EQ(AccountManager::instance, kept) << "one client across scenes; the new scene's copy went";
    ASSERT_TRUE(settle());
    // The request has ended by now, so 0 means that the old handler was dropped and not that the
    // answer is still to come.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(am().getOpponentInfo().record_id, "r9") << "the answer itself is still taken";
    // A handler set in the new scene is called.
    am().onGetBattleInfo = [&calls](bool, const std::string&) { ++calls; };
    am().sendBattleRequest();
    ASSERT_TRUE(settle());
    EXPECT_EQ(calls, 1);
}

TEST_F(AccountRequestsTest, FramesGoOnWhileARequestIsInFlight) {
    loginAs("u1");
    stall = 5;  // far longer than the frames below take unless they wait for it
    am().saveDataToServer(true);
    const double before = engine().time().time();
    advance(1);  // 60 frames
    // The tolerance of 0.02 s is a little more than one frame of 1/60 s, about 0.017 s.
    EXPECT_NEAR(engine().time().time() - before, 1.0, 0.02);
    // The request is still open after 60 frames, so none of them waited out the 5 s. The test ends
    // in this state, and TearDown closes the client while its request is unanswered.
    EXPECT_TRUE(am()._isSendingData) << "the frames waited for the answer";
    EXPECT_EQ(am().requestsInFlight(), 1u);
}

}  // namespace
}  // namespace tw::test
