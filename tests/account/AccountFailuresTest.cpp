/*
 * Drives the account client against a scripted local server that refuses, talks nonsense, stalls
 * or is gone, and checks what the client reports and what state it keeps. A test puts the next
 * answer in a shared reply, calls the client, runs frames until the report arrives or no request
 * is left, then compares flags, stored values and recorded callbacks. The recorded calls are
 * cleared between most rounds, because the waits and checks count them. Values set beforehand,
 * such as 50 rubies or the opponent "old", show whether a failed answer changed anything.
 */
#include <gtest/gtest.h>

#include "account/AccountFixture.h"
#include "account/AccountKeys.h"
#include "account/ScriptedServer.h"
#include "account/wire/FormBody.h"
#include "state/Config.h"

namespace tw::test {
namespace {

const std::string kUserData =
    R"({"user_id":"u7","username":"seven","user_email":"s@example.com","account_type":"0","avatar_url":"4",)"
    R"("user_exp":250,"user_data":null,"token":"tok7"})";

// Answers that a real server never gives, and servers that give none.
struct AccountFailuresTest : AccountFixture {
    std::unique_ptr<ScriptedServer> server;
    ScriptedServer::Reply reply;

    void SetUp() override {
        AccountFixture::SetUp();
        // The handler reads reply when a request arrives, not when the server is made, so a test
        // changes the next answer by assigning reply before it calls the client.
        server = std::make_unique<ScriptedServer>([this](const ScriptedServer::Seen&) { return reply; });
        ASSERT_TRUE(start(server->url())["ok"]);
    }
    // The client goes before the server it talks to. The server goes here and not with the
    // members, because its handler reads reply, which would be destroyed before it.
    void TearDown() override {
        AccountFixture::TearDown();
        server.reset();
    }
    // Feeds an answer straight into the client, so no request is sent and no silent save follows.
    // The login flag is set separately, as the test needs both an account and a logged-in state.
    void loginAs(const std::string& uid) {
        const std::string answer =
            envelope(1, "", R"({"user_id":")" + uid + R"(","username":"n","token":"tk"})");
        am()._updateStringToUserData(answer, nlohmann::json::parse(answer));
        AccountManager::isLogined(true);
    }
};

TEST_F(AccountFailuresTest, EveryBadAnswerToALoginEndsInTheFailurePathWithATextToShow) {
    struct Case {
        const char* what;
        int status;
        std::string body;
        std::string message;  // "" : any non-empty text
    };
    // 10 << 20 is 10,485,760 characters of padding. The JSON around them is well formed, reports
    // success and names an account, so the size is what sets this case apart.
    const std::string tenMegabytes = R"({"errorcode":1,"message":"","data":{"user_id":"u7","pad":")" +
                                     std::string(10 << 20, 'x') + R"("}})";
    const Case cases[] = {
        {"refusal, number 0", 200, envelope(0, "Wrong user name or password"), "Wrong user name or password"},
        {"refusal, text \"0\"", 200, R"({"errorcode":"0","message":"No","data":{}})", "No"},
        {"no errorcode", 200, R"({"message":"Nope","data":{"user_id":"u7"}})", "Nope"},
        {"errorcode not a number", 200, R"({"errorcode":"yes","message":"Odd","data":{"user_id":"u7"}})",
         "Odd"},
        {"message not a text", 200, R"({"errorcode":0,"message":42,"data":{}})", "-"},
        {"not JSON", 200, "<html>Bad gateway</html>", ""},
        {"empty body", 200, "", ""},
        {"JSON but not an object", 200, "[1,2,3]", ""},
        {"success naming no account", 200, envelope(1, "", "{}"), ""},
        {"success with data not an object", 200, R"({"errorcode":1,"data":[1]})", ""},
        {"HTTP error with a JSON body", 500, envelope(1, "", kUserData), "HTTP error 500"},
        {"ten megabytes", 200, tenMegabytes, ""},
        {"not UTF-8", 200, "{\"errorcode\":1,\"message\":\"\xff\xfe\",\"data\":{\"user_id\":\"u\xc3(\"}}", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reply = {c.status, c.body, 0};
        // Without this the report of the previous case would satisfy the wait below at once, and
        // the checks would read the old result.
        reports.calls.clear();
        am().login("seven", "pw");
        ASSERT_TRUE(waitFor([&] { return reports.count("login") == 1; }));
        const auto* r = reports.last("login");
        EXPECT_FALSE(r->ok);
        EXPECT_TRUE(r->data.is_null());
        // A dash asks for exactly no text: the server's message is the number 42, which is not
        // passed on as "42" and not replaced by a text of the client's own.
        if (c.message == "-")
            EXPECT_EQ(r->message, "");
        else if (c.message.empty())
            EXPECT_FALSE(r->message.empty());
        else
            EXPECT_EQ(r->message, c.message);
        // The busy flag must be down again, or the next case's login would be refused without a
        // report and the wait would time out.
        EXPECT_FALSE(am()._isSendingData);
        EXPECT_FALSE(AccountManager::isLogined());
        EXPECT_FALSE(store().hasKey(keys::accountJson));
    }
}

TEST_F(AccountFailuresTest, ErrorcodeOneAsNumberOrTextIsSuccessAndOddFieldTypesReadAsDefaults) {
    const std::string oddTypes =
        R"({"user_id":"u7","username":42,"user_email":null,"account_type":0,"avatar_url":["x"],)"
        R"("user_exp":"not a number","user_data":{"total_ruby":"lots"},"token":"tok7"})";
    struct Case {
        const char* what;
        std::string body;
        std::string username, accountType;
        int exp;
    };
    // Errorcode 7 counts as success just like 1, while the test above has 0, "0", "yes" and a
    // missing errorcode fail. In the last row the number 42 is taken as the user name "42".
    const Case cases[] = {
        // The answers carry server progress: the device keeps its experience until the player
        // picks a copy.
        {"number 1", envelope(1, "", kUserData), "seven", "0", 999},
        {"text \"1\"", R"({"errorcode":"1","data":)" + kUserData + "}", "seven", "0", 999},
        {"any other number", R"({"errorcode":7,"data":)" + kUserData + "}", "seven", "0", 999},
        {"odd types", envelope(1, "", oddTypes), "42", "0", 999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reply = {200, c.body, 0};
        // Logged out again, so that the login flag checked below can only come from this case's
        // answer.
        AccountManager::isLogined(false);
        reports.calls.clear();
        // The usual answer carries 250 experience; finding 999 afterwards proves that the login
        // did not overwrite the device's own progress.
        Config::setExp(999);
        am().login("seven", "pw");
        ASSERT_TRUE(waitFor([&] { return reports.count("login") == 1; }));
        ASSERT_TRUE(reports.last("login")->ok);
        EXPECT_TRUE(AccountManager::isLogined());
        EXPECT_EQ(am().getUserID(), "u7");
        EXPECT_EQ(am().getUsername(), c.username);
        EXPECT_EQ(am()._user.account_type, c.accountType);
        EXPECT_EQ(Config::getExp(), c.exp);
        EXPECT_EQ(AccountManager::accountToken(), "tok7");
        // The save must end before the next case, as it holds the busy flag and would also be
        // answered with the next case's reply.
        ASSERT_TRUE(settle());  // the silent save that follows
    }
    // "total_ruby" that is not a number takes 0 rubies, never a crash.
    am().restoreUserData();
    // This relies on the odd-types row being the last one, since its answer is the one whose
    // total_ruby is "lots".
    EXPECT_EQ(Config::getRuby(), 0);
}

TEST_F(AccountFailuresTest, AServerThatIsDownOrStallsFailsOnTheTransport) {
    // Down: a port where nothing listens any more.
    const int deadPort = server->port();
    server.reset();
    AccountManager::useServer("http://127.0.0.1:" + std::to_string(deadPort) + "/");
    am().login("seven", "pw");
    ASSERT_TRUE(waitFor([&] { return reports.count("login") == 1; }));
    EXPECT_FALSE(reports.last("login")->ok);
    EXPECT_FALSE(reports.last("login")->message.empty());
    // The second half depends on this too: a client still busy would refuse its login.
    EXPECT_FALSE(am()._isSendingData);

    // Stalled: no answer within the request's time limit.
    server = std::make_unique<ScriptedServer>([](const ScriptedServer::Seen&) {
        return ScriptedServer::Reply{200, envelope(1, "", kUserData), 5.0};
    });
    AccountManager::useServer(server->url());
    // The three times must keep their order: the limit of 0.3 s ends the request, the wait below
    // gives up at 4 s, and the answer would come at 5 s. A wait longer than 5 s could no longer
    // tell a time limit from a late answer.
    am().requestTimeoutSeconds = 0.3;
    reports.calls.clear();
    am().login("seven", "pw");
    EXPECT_TRUE(am()._isSendingData);
    // The server would answer after 5 s: the report before that is the time limit's.
    ASSERT_TRUE(waitFor([&] { return reports.count("login") == 1; }, 4));
    EXPECT_FALSE(reports.last("login")->ok);
    EXPECT_FALSE(reports.last("login")->message.empty());
    EXPECT_FALSE(am()._isSendingData) << "the next request may go";
    EXPECT_FALSE(AccountManager::isLogined());
}

TEST_F(AccountFailuresTest, SaveFailuresReportAsEachPathSaysAndKeepTheAvatarPendingOnlyOnTheTransport) {
    loginAs("u7");
    struct Case {
        const char* what;
        bool silent;
        ScriptedServer::Reply reply;
        bool reported, ok, avatarStillPending;
        std::string message;
    };
    // A transport failure or an unreadable body is reported even for a silent save, and the avatar
    // stays pending for the next one. An answer that could be read, even a refusal, ends the
    // pending state, and a silent save then reports nothing. Where a failed row is reported with
    // an empty expected message, any non-empty text passes.
    const Case cases[] = {
        {"transport, silent", true, {503, "", 0}, true, false, true, "HTTP error 503"},
        {"not JSON, silent", true, {200, "oops", 0}, true, false, true, ""},
        {"refusal, silent", true, {200, envelope(0, "Invalid data"), 0}, false, false, false, ""},
        {"refusal, shown", false, {200, envelope(0, "Invalid data"), 0}, true, false, false, "Invalid data"},
        {"success, shown", false, {200, envelope(1, ""), 0}, true, true, false, ""},
        {"success, silent", true, {200, envelope(1, ""), 0}, false, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reply = c.reply;
        reports.calls.clear();
        // Set again for each case, because a readable answer clears it and the next case would
        // then start with nothing pending.
        Config::needUpdateAvatar(true);
        am().saveDataToServer(c.silent);
        // Checked before the request settles, since the flag falls back to false when the save
        // ends.
        EXPECT_EQ(am()._isBackgroundSave, c.silent);
        ASSERT_TRUE(settle());
        EXPECT_EQ(reports.count("save"), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_EQ(reports.last("save")->ok, c.ok);
            if (!c.message.empty()) {
                EXPECT_EQ(reports.last("save")->message, c.message);
            }
            if (!c.ok) {
                EXPECT_FALSE(reports.last("save")->message.empty());
            }
        }
        EXPECT_EQ(Config::needUpdateAvatar(), c.avatarStillPending);
        EXPECT_FALSE(am()._isBackgroundSave);
        EXPECT_TRUE(AccountManager::isLogined()) << "a failed save never logs out";
    }
}

TEST_F(AccountFailuresTest, RestoreBattleWeeklyAndResultFailuresReachTheirOwnPaths) {
    loginAs("u7");
    Config::setRuby(50);
    // Restore: a transport failure is reported even when silent; a silent refusal is not.
    reply = {502, "", 0};
    am().restoreDataFromServer(true);
    ASSERT_TRUE(settle());
    ASSERT_EQ(reports.count("restore"), 1u);
    EXPECT_FALSE(reports.last("restore")->ok);
    reply = {200, envelope(0, "Invalid data"), 0};
    am().restoreDataFromServer(true);
    ASSERT_TRUE(settle());
    EXPECT_EQ(reports.count("restore"), 1u);
    am().restoreDataFromServer(false);
    ASSERT_TRUE(settle());
    ASSERT_EQ(reports.count("restore"), 2u);
    EXPECT_EQ(reports.last("restore")->message, "Invalid data");
    EXPECT_EQ(Config::getRuby(), 50);
    EXPECT_EQ(am().getUserID(), "u7") << "a refusal takes no account";
    // A success without the account's record keeps the account and its progress.
    Config::setExp(70);
    // The first body has no data at all; the second has progress but no user_id. Its total_ruby of
    // 0 would wipe the 50 rubies if the progress were applied before the account is checked.
    for (auto body : {std::string(R"({"errorcode":1})"), envelope(1, "", R"({"user_data":{"total_ruby":0}})")}) {
        SCOPED_TRACE(body);
        reply = {200, body, 0};
        reports.calls.clear();
        am().restoreDataFromServer(true);
        ASSERT_TRUE(settle());
        ASSERT_EQ(reports.count("restore"), 1u);
        EXPECT_FALSE(reports.last("restore")->ok);
        EXPECT_FALSE(reports.last("restore")->message.empty());
        EXPECT_EQ(Config::getRuby(), 50);
        EXPECT_EQ(Config::getExp(), 70);
        EXPECT_EQ(am().getUserID(), "u7");
        // The stored id is checked besides the one in memory, so a half-taken answer would show up
        // in either place.
        EXPECT_EQ(store().getString(keys::uUserId, ""), "u7");
    }

    // Battle: the old opponent stays on a refusal and on nonsense.
    am()._opponent.record_id = "old";
    for (auto r : {ScriptedServer::Reply{200, envelope(0, "No opponent found, try again later"), 0},
                   ScriptedServer::Reply{200, "{{{", 0}, ScriptedServer::Reply{404, "", 0}}) {
        reply = r;
        reports.calls.clear();
        am().sendBattleRequest();
        ASSERT_TRUE(waitFor([&] { return reports.count("battle") == 1; }));
        EXPECT_FALSE(reports.last("battle")->ok);
        EXPECT_FALSE(reports.last("battle")->message.empty());
        EXPECT_EQ(am().getOpponentInfo().record_id, "old");
    }

    // Weekly list: passed on whatever "errorcode" says; nothing on the transport or nonsense.
    reports.calls.clear();
    reply = {200, envelope(0, "closed"), 0};
    am().sendWeeklyCupsRequest();
    ASSERT_TRUE(settle());
    ASSERT_EQ(reports.count("weekly"), 1u);
    // The handler gets the whole answer as text, envelope included, not just its data or its
    // message.
    EXPECT_EQ(reports.last("weekly")->message, envelope(0, "closed"));
    for (auto r : {ScriptedServer::Reply{500, "", 0}, ScriptedServer::Reply{200, "not json", 0}}) {
        reply = r;
        am().sendWeeklyCupsRequest();
        ASSERT_TRUE(settle());
    }
    // Still the one report from the readable answer above; the HTTP error and the broken text
    // added none.
    EXPECT_EQ(reports.count("weekly"), 1u);

    // Battle result: nothing reported and nothing kept on a failure.
    for (auto r : {ScriptedServer::Reply{500, "", 0}, ScriptedServer::Reply{200, envelope(0, "no"), 0},
                   ScriptedServer::Reply{200, "garbage", 0}}) {
        reply = r;
        // A time of 0 makes the request due. Without it the first sending would hold back the next
        // two for a thousand seconds, and their answers would go untested.
        AccountManager::lastSendingBattleResultTime(0);
        am().sendBattleWeeklyCupsResultRequest();
        ASSERT_TRUE(settle());
    }
    EXPECT_EQ(reports.count("result"), 0u);
    // An empty cache also means that a later throttled request has no failed answer to hand on.
    EXPECT_EQ(AccountManager::lastWeeklyCupsInfo(), "");
}

}  // namespace
}  // namespace tw::test
