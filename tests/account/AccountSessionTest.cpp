/*
 * Plays whole account sessions against a real server and compares three places after each step:
 * the state on the device, the reports of the client and the copy the server keeps. The fixture
 * starts the game, a test calls a method of the client, and waitFor holds it until the named
 * report has come. Silent saves and restores send no report, so settle must come before their
 * result is read. Login, restore and save share one rule: once the server holds progress, nothing
 * of the device overwrites it until a copy has been picked.
 */
#include <gtest/gtest.h>

#include "account/AccountFixture.h"
#include "account/AccountKeys.h"
#include "account/RealServer.h"
#include "state/Config.h"

namespace tw::test {
namespace {

// Register, login, save, restore and logout against the real server.
struct AccountSessionTest : AccountFixture {
    // The fixture is prepared first, then the game starts on it. A refused start fails here with
    // the answer as text, and gtest then skips the body of the test.
    void SetUp() override {
        AccountFixture::SetUp();
        auto a = start(realServerUrl());
        ASSERT_TRUE(a["ok"]) << a.dump();
    }
    // The server's copy of an account, read straight from the server.
    nlohmann::json serverCopy(const std::string& userId, const std::string& token) {
        // This goes around the client, so it proves what arrived and not what the client believes.
        // An answer that is no object gives null, and indexing that null gives null again: a
        // comparison then fails instead of throwing.
        nlohmann::json a = serverPost("getuserdata/" + userId, {{"user_id", userId}}, token);
        return a.is_object() ? a["data"] : nlohmann::json();
    }
};

// Two stages follow each other: the register report, checked against memory and store, and then a
// save without a report, checked on the server.
TEST_F(AccountSessionTest, RegistrationLogsInAndSavesTheDeviceProgressToTheNewAccount) {
    // Both values differ from the defaults of a guest, 30 rubies and 0 experience, so a reset
    // during the registration would show.
    Config::setRuby(77);
    Config::setExp(10);
    const std::string name = uniqueName("reg");
    am().registerUser(name, "secret-pass", name + "@example.com", "");
    ASSERT_TRUE(waitFor([&] { return reports.count("register") == 1; }));
    const auto* r = reports.last("register");
    ASSERT_TRUE(r->ok) << r->message;
    EXPECT_EQ(r->message, "");
    EXPECT_TRUE(AccountManager::isLogined());
    // "r" + time stamp + device id, kept by the server because it is well formed.
    EXPECT_EQ(am().getUserID(), "r" + std::to_string(device.now) + "dev42");
    EXPECT_EQ(am().getUsername(), name);
    // The store must hold the same identity as the memory, because a restart takes the account
    // from there.
    EXPECT_EQ(store().getString(keys::uUserId, ""), am().getUserID());
    EXPECT_EQ(store().getString("u_username", ""), name);
    // The fallback "?" tells a missing key from a stored value, even from an empty one.
    EXPECT_EQ(store().getString(keys::uAccountType, "?"), "0");
    EXPECT_EQ(store().getString("u_avatar_url", "?"), r->data["avatar_url"].get<std::string>());
    const std::string token = AccountManager::accountToken();
    EXPECT_EQ(token.size(), 43u);
    // A new account holds no progress: it takes the device's, experience included.
    EXPECT_EQ(Config::getExp(), 10);
    EXPECT_TRUE(r->data["user_data"].is_null());
    // The silent save that follows: no report, the rubies are on the server.
    ASSERT_TRUE(settle());
    EXPECT_EQ(reports.count("save"), 0u);
    // The rubies lie inside user_data, while the experience stands beside it as user_exp.
    EXPECT_EQ(serverCopy(am().getUserID(), token)["user_data"]["total_ruby"], 77);
    EXPECT_EQ(serverCopy(am().getUserID(), token)["user_exp"], 10);
    // The password is kept nowhere on the device.
    for (const char* key : {keys::accountJson, keys::accountToken, "u_username", keys::uUserId})
        EXPECT_EQ(store().getString(key, "").find("secret-pass"), std::string::npos) << key;
}

// Two letters against a minimum of five: the address is well formed, so the name alone causes the
// refusal.
TEST_F(AccountSessionTest, ARefusedRegistrationShowsTheServersTextAndChangesNothing) {
    am().registerUser("ab", "secret-pass", "ab@example.com", "");
    ASSERT_TRUE(waitFor([&] { return reports.count("register") == 1; }));
    EXPECT_FALSE(reports.last("register")->ok);
    EXPECT_EQ(reports.last("register")->message, "The user name must have at least 5 characters");
    EXPECT_TRUE(reports.last("register")->data.is_null());
    EXPECT_FALSE(AccountManager::isLogined());
    EXPECT_FALSE(store().hasKey(keys::accountJson));
    // A refusal has to end the sending state too, or the client would still count as busy.
    EXPECT_FALSE(am()._isSendingData);
}

// The example of the merge rule: 45 rubies and 300 experience on the device, 120 rubies and
// 900 experience on the server; each choice of the player.
TEST_F(AccountSessionTest, ALoginWithServerProgressAsksAndEachChoiceKeepsItsRubies) {
    // Each round takes a new account and ends with a logout, so both choices start from the same
    // state.
    for (bool useServer : {true, false}) {
        SCOPED_TRACE(useServer ? "server data" : "device data");
        const std::string name = uniqueName("merge");
        nlohmann::json acc = registerOnServer(name);
        const std::string uid = acc["user_id"], token = acc["token"];
        // The progress is put on the server without the client knowing. The numbers go out as text
        // and come back as numbers, and errorcode 1 is the success.
        ASSERT_EQ(
            serverPost("savedata/" + uid, {{"total_ruby", "120"}, {"user_exp", "900"}}, token)["errorcode"],
            1);

        // Both device values lie below those of the server. A merge that kept the larger one would
        // pass the first round and fail the second with 120 instead of 45; a sum would give 165 in
        // both.
        Config::setRuby(45);
        Config::setExp(300);
        int asked = 0;
        nlohmann::json shown;
        // The view holds references to locals of this round, so each round has to set its own
        // before the login.
        am().setDataChoiceView([&](const nlohmann::json& data) {
            ++asked;
            shown = data;
        });
        // Without this the login report of the first round would end the wait of the second one at
        // once, and the old answer would be checked.
        reports.calls.clear();
        am().login(name, "secret-pass");
        ASSERT_TRUE(waitFor([&] { return reports.count("login") == 1; }));
        ASSERT_TRUE(reports.last("login")->ok) << reports.last("login")->message;
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(shown["user_data"]["total_ruby"], 120);
        EXPECT_EQ(Config::getExp(), 300) << "the experience waits for the choice too";
        EXPECT_EQ(Config::getRuby(), 45) << "the rubies wait for the choice";
        // A save started too early gets the time to arrive here; without the wait an unchanged 120
        // would prove nothing.
        ASSERT_TRUE(settle());
        EXPECT_EQ(serverCopy(uid, token)["user_data"]["total_ruby"], 120) << "nothing sent before the choice";

        if (useServer) {
            // Set after the login and just before the restore, so a level reset to a default would
            // be noticed.
            Config::setCurrentLevel(8);
            // The copy that came with the login is applied within the call, which is why no wait
            // follows.
            am().restoreUserData();
            EXPECT_EQ(Config::getRuby(), 120);
            EXPECT_EQ(Config::getExp(), 900);
            // A copy of the rubies alone (what a server built for them keeps) takes only those.
            EXPECT_EQ(Config::getCurrentLevel(), 8);
        } else {
            // With false the save reports its result, unlike the silent save after a registration.
            am().saveDataToServer(false);
            ASSERT_TRUE(waitFor([&] { return reports.count("save") == 1; }));
            EXPECT_TRUE(reports.last("save")->ok);
            EXPECT_EQ(Config::getRuby(), 45);
            nlohmann::json copy = serverCopy(uid, token);
            EXPECT_EQ(copy["user_data"]["total_ruby"], 45);
            EXPECT_EQ(copy["user_exp"], 300);
        }
        am().logout();
        // The request of the logout has to be over before the next round logs in.
        ASSERT_TRUE(settle());
    }
}

// The opposite case to the merge: the account is new on the server and has no progress, so there
// is nothing to choose and the device's 64 rubies go up unasked.
TEST_F(AccountSessionTest, ALoginWithoutServerProgressSavesTheDeviceSilentlyWithTheAvatar) {
    const std::string name = uniqueName("fresh");
    nlohmann::json acc = registerOnServer(name);
    Config::setRuby(64);
    int asked = 0;
    am().setDataChoiceView([&](const nlohmann::json&) { ++asked; });
    am().login(name, "secret-pass");
    ASSERT_TRUE(waitFor([&] { return reports.count("login") == 1; }));
    ASSERT_TRUE(reports.last("login")->ok);
    EXPECT_EQ(asked, 0);
    // This must be read before settle, which would let the save finish and the flag fall.
    EXPECT_TRUE(am()._isSendingData) << "the silent save starts with the answer";
    EXPECT_TRUE(Config::needUpdateAvatar());
    ASSERT_TRUE(settle());
    EXPECT_FALSE(Config::needUpdateAvatar()) << "the save answer clears it";
    EXPECT_EQ(reports.count("save"), 0u);
    EXPECT_EQ(serverCopy(acc["user_id"], AccountManager::accountToken())["user_data"]["total_ruby"], 64);
}

// Progress reaches the server by itself, within half a minute of a change, once the player has
// picked a copy; before that the server's copy is kept as it is, and offline the save waits.
TEST_F(AccountSessionTest, ProgressIsSavedWithinHalfAMinuteOnceAChoiceIsMadeAndWaitsWhileOffline) {
    // The server starts with 5 rubies and the device moves to 91, so each later reading tells
    // whether a save went out.
    const std::string name = uniqueName("auto");
    nlohmann::json acc = registerOnServer(name);
    const std::string uid = acc["user_id"];
    ASSERT_EQ(
        serverPost("savedata/" + uid, {{"total_ruby", "5"}, {"user_exp", "0"}}, acc["token"])["errorcode"],
        1);
    // The view is shown but picks nothing, so the choice stays open.
    am().setDataChoiceView([](const nlohmann::json&) {});
    am().login(name, "secret-pass");
    ASSERT_TRUE(waitFor([&] { return reports.count("login") == 1; }));
    ASSERT_TRUE(settle());
    // The token is read anew at each call, so the helper follows the current session.
    auto serverRubies = [&] { return serverCopy(uid, AccountManager::accountToken())["user_data"]["total_ruby"]; };
    Config::setRuby(91);
    // Forty seconds is more than the half minute, so only the open choice can hold the save back.
    advance(40);
    ASSERT_TRUE(settle());
    EXPECT_EQ(serverRubies(), 5) << "nothing of the device goes before the choice";

    am().restoreUserData();
    EXPECT_EQ(Config::getRuby(), 5);
    // Device and server both hold 5 now, so there is nothing left to save.
    EXPECT_FALSE(am().hasUnsavedProgress());
    // The restore has replaced the first 91 by 5, so the change is made again, this time after the
    // choice.
    Config::setRuby(91);
    EXPECT_TRUE(am().hasUnsavedProgress());
    device.online = false;
    advance(40);
    ASSERT_TRUE(settle());
    EXPECT_EQ(serverRubies(), 5) << "offline: the save waits";

    device.online = true;
    // No new change is needed: the 91 still counts as unsaved and goes out once the device is
    // online.
    advance(30);
    ASSERT_TRUE(settle());
    EXPECT_EQ(serverRubies(), 91);
    EXPECT_EQ(reports.count("save"), 0u) << "silent";
    EXPECT_FALSE(am().hasUnsavedProgress());

    Config::setRuby(92);
    // The level changes along with the rubies, and one save has to settle both.
    Config::setCurrentLevel(7);
    advance(30);
    ASSERT_TRUE(settle());
    EXPECT_EQ(serverRubies(), 92);
    EXPECT_FALSE(am().hasUnsavedProgress());

    // An avatar whose own save could not start (another request ran) goes with the next one.
    am()._user.avatar_url = "7";
    // The rubies stay as they are, so the avatar flag alone has to count as unsaved and bring on
    // the save.
    Config::needUpdateAvatar(true);
    EXPECT_TRUE(am().hasUnsavedProgress());
    advance(30);
    ASSERT_TRUE(settle());
    EXPECT_EQ(serverCopy(uid, AccountManager::accountToken())["avatar_url"], "7");
    EXPECT_FALSE(am().hasUnsavedProgress());
}

TEST_F(AccountSessionTest, RestoreRetakesTheAccountAndItsRubies) {
    const std::string name = uniqueName("rest");
    nlohmann::json acc = registerOnServer(name);
    am().setDataChoiceView([](const nlohmann::json&) {});
    am().login(name, "secret-pass");
    ASSERT_TRUE(waitFor([&] { return reports.count("login") == 1; }));
    ASSERT_TRUE(settle());
    // The account changes on the server after the login, as if played elsewhere, so 333 and 44 can
    // reach the device only through the restore.
    ASSERT_EQ(
        serverPost("savedata/" + std::string(acc["user_id"]), {{"total_ruby", "333"}, {"user_exp", "44"}},
                   AccountManager::accountToken())["errorcode"],
        1);
    am().restoreDataFromServer(false);
    ASSERT_TRUE(waitFor([&] { return reports.count("restore") == 1; }));
    EXPECT_TRUE(reports.last("restore")->ok);
    EXPECT_EQ(Config::getRuby(), 333);
    EXPECT_EQ(Config::getExp(), 44);
    EXPECT_EQ(reports.last("restore")->data["user_id"], acc["user_id"]);
    EXPECT_FALSE(AccountManager::accountToken().empty())
        << "a restore answer carries no token: the session stays";

    // A silent restore reports nothing but still takes the rubies.
    ASSERT_EQ(
        serverPost("savedata/" + std::string(acc["user_id"]), {{"total_ruby", "12"}, {"user_exp", "44"}},
                   AccountManager::accountToken())["errorcode"],
        1);
    // With true nothing is reported: the count stays at 1 from the restore before, and only the
    // rubies show that this one worked. 12 is less than 333, so the server's value replaces the
    // old one whatever its size.
    am().restoreDataFromServer(true);
    ASSERT_TRUE(settle());
    EXPECT_EQ(reports.count("restore"), 1u);
    EXPECT_EQ(Config::getRuby(), 12);
}

TEST_F(AccountSessionTest, ARestartRestoresTheAccountFromTheStoreAndTheDeviceAvatarWins) {
    const std::string name = uniqueName("again");
    registerOnServer(name);
    am().setDataChoiceView([](const nlohmann::json&) {});
    am().login(name, "secret-pass");
    ASSERT_TRUE(waitFor([&] { return reports.count("login") == 1; }));
    ASSERT_TRUE(settle());
    // Kept as a copy, to compare with what the restarted game reads back.
    const std::string uid = am().getUserID();
    // Picked on the device after the login and not saved to the server by this test; it has to win
    // over the avatar of the account.
    AccountManager::avatarURLNew("7");

    ASSERT_TRUE(start(realServerUrl())["ok"]);  // the same data folder
    // No login was called after the restart, so this state can come only from the store.
    EXPECT_TRUE(AccountManager::isLogined());
    EXPECT_EQ(am().getUserID(), uid);
    EXPECT_EQ(am().getUsername(), name);
    EXPECT_EQ(am().getAvatarURL(), "7");
    // The stored token still opens the account.
    am().restoreDataFromServer(false);
    ASSERT_TRUE(waitFor([&] { return reports.count("restore") == 1; }));
    EXPECT_TRUE(reports.last("restore")->ok) << reports.last("restore")->message;
}

TEST_F(AccountSessionTest, LogoutWipesEveryKeyAndTheTokenAndTheDefaultsComeBack) {
    const std::string name = uniqueName("bye");
    registerOnServer(name);
    am().setDataChoiceView([](const nlohmann::json&) {});
    am().login(name, "secret-pass");
    ASSERT_TRUE(waitFor([&] { return reports.count("login") == 1; }));
    ASSERT_TRUE(settle());
    // Both are empty after the logout, so they are copied now for the last check, which tries the
    // old token.
    const std::string uid = am().getUserID(), token = AccountManager::accountToken();
    ASSERT_FALSE(token.empty());
    Config::setRuby(500);
    Config::setExp(1234);
    // These two keys are no part of the account, which shows that the wipe goes beyond the
    // account's own keys.
    store().setString("language", "fr");
    store().setString("battle_list", "[1,2,3]");
    AccountManager::avatarURLNew("3");
    int refreshed = 0;
    am().setProfileView([&] { ++refreshed; });

    // The device is wiped within this call: the checks below come before any wait, so the wipe
    // does not depend on an answer of the server.
    am().logout();
    EXPECT_EQ(refreshed, 1);
    EXPECT_FALSE(AccountManager::isLogined());
    EXPECT_EQ(Config::getRuby(), 30);
    EXPECT_EQ(Config::getExp(), 0);
    EXPECT_EQ(Config::getUsername(), "[ Guest ]");
    EXPECT_FALSE(store().hasKey("language"));
    EXPECT_FALSE(store().hasKey("battle_list"));
    EXPECT_FALSE(store().hasKey(keys::accountToken));
    EXPECT_FALSE(store().hasKey(keys::accountJson));
    // This key is present after the wipe but holds no avatar: the "3" picked before is gone.
    EXPECT_TRUE(store().hasKey(keys::avatarUrlNew));
    EXPECT_EQ(AccountManager::avatarURLNew(), "");
    EXPECT_EQ(am().getUsername(), "[ Guest ]");
    EXPECT_EQ(am().getUserID(), "");
    EXPECT_EQ(am().getAvatarURL(), "0");
    AccountManager::avatarURLNew("5");
    EXPECT_EQ(am().getAvatarURL(), "0") << "a guest has no avatar, whatever was picked";
    // The revocation goes out beside; whatever it gets, nothing changes here.
    ASSERT_TRUE(settle());
    EXPECT_FALSE(AccountManager::isLogined());
    EXPECT_EQ(AccountManager::accountToken(), "");
    // The server has ended the session: the old token opens nothing.
    nlohmann::json after = serverPost("getuserdata/" + uid, {{"user_id", uid}}, token);
    // Checked first because indexing an answer of another type, such as a text, by name would
    // throw.
    ASSERT_TRUE(after.is_object());
    EXPECT_EQ(after["errorcode"], 0) << after.dump();
}

// The opponent comes from bots the server has been seeded with; without them the request has
// nobody to offer.
TEST_F(AccountSessionTest, TheBattleRequestFillsTheOpponentFromTheSeededBots) {
    const std::string name = uniqueName("fight");
    registerOnServer(name);
    am().setDataChoiceView([](const nlohmann::json&) {});
    am().login(name, "secret-pass");
    ASSERT_TRUE(waitFor([&] { return reports.count("login") == 1; }));
    ASSERT_TRUE(settle());
    am().sendBattleRequest();
    ASSERT_TRUE(waitFor([&] { return reports.count("battle") == 1; }));
    ASSERT_TRUE(reports.last("battle")->ok) << reports.last("battle")->message;
    OpponentInfo o = am().getOpponentInfo();
    EXPECT_FALSE(o.record_id.empty());
    EXPECT_FALSE(o.replay_data.empty());
    EXPECT_NE(o.user_id, am().getUserID());
    // The board number arrives as text. A text without a number makes stoi throw, which fails the
    // test as well.
    const int board = std::stoi(o.chall_index);
    EXPECT_GE(board, 1);
    // Both ends count: boards 1 and 22 are valid.
    EXPECT_LE(board, 22);

    am().sendWeeklyCupsRequest();
    ASSERT_TRUE(waitFor([&] { return reports.count("weekly") == 1; }));
    // The weekly list travels as JSON text in the message of the report, so it has to be parsed
    // here.
    nlohmann::json list = nlohmann::json::parse(reports.last("weekly")->message);
    EXPECT_EQ(list["errorcode"], 1);
    EXPECT_TRUE(list["data"].contains("me"));
}

}  // namespace
}  // namespace tw::test
