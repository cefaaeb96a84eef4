// Tokens, login limits and what the database keeps of secrets, against a real server process.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <pqxx/pqxx>
#include <sstream>

#include "server/ServerFixture.h"

namespace tw::test {
namespace {

// Each test runs once on SQLite and once on PostgreSQL, so a body that reads the database itself
// branches on GetParam(). The helpers go through the live server that ServerFixture starts for
// each test, and TearDown then checks that server's log and exit status.
class Security : public ServerFixture {
protected:
    // Every request that names a user, as the game sends it.
    std::vector<std::pair<std::string, FormFields>> userRequests(const Account& a) {
        // The savedata form carries total_ruby 999 while the test first saves 45, so reading 999
        // afterwards shows that the owner's request was the one that took effect. A change to this
        // number must be made in that expectation too.
        return {
            {"/savedata/" + a.userId, {{"total_ruby", "999"}, {"user_exp", "999"}, {"avatar_url", "9"}}},
            {"/getuserdata/" + a.userId, {{"user_id", a.userId}}},
            {"/getrecord/" + a.userId + "/22", {{"ruby", "1"}}},
            {"/getweeklycups/0/" + a.userId, {{"user_id", a.userId}}},
            {"/getweekly_battle_result/" + a.userId + "/0", {{"user_exp", "1"}}},
            {"/saverecord/" + a.userId, {{"replay_data", replayOf(2)}, {"chall_index", "1"}}},
        };
    }
    // Reads the account back through the server rather than the database, so the same check works
    // on both storages.
    nlohmann::json userData(const Account& a) {
        return server->post("/getuserdata/" + a.userId, {}, a.token).data();
    }
};

TEST_P(Security, EveryRequestNamingAUserNeedsThatUsersToken) {
    Account a = server->registerUser("victim_a");
    Account b = server->registerUser("intruder_b");
    ASSERT_TRUE(
        server->post("/savedata/" + a.userId, {{"total_ruby", "45"}, {"user_exp", "300"}}, a.token).ok());
    // A plain httplib client is used because the test sends malformed Authorization headers, while
    // server->post takes just a token.
    httplib::Client cli("127.0.0.1", server->process().port());

    for (const auto& [path, form] : userRequests(a)) {
        httplib::Params params(form.begin(), form.end());
        // The sets run from no header at all to an overlong token. The one with an extra "x"
        // matters for how tokens are compared: a match on the beginning alone would let it
        // through.
        const std::vector<httplib::Headers> wrong = {
            {},
            {{"Authorization", "Bearer"}},
            {{"Authorization", "Bearer "}},
            {{"Authorization", "Bearer not-a-token"}},
            {{"Authorization", "Bearer " + b.token}},  // a live token of another account
            {{"Authorization", "Basic " + a.token}},
            {{"Authorization", "Bearer " + a.token + "x"}},
            {{"Authorization", "Bearer " + std::string(4000, 'A')}},
        };
        for (const auto& headers : wrong) {
            auto res = cli.Post(path, headers, params);
            // An httplib result is empty when no response arrived, so the test has to stop here
            // before res is dereferenced.
            ASSERT_TRUE(res) << path;
            // A refusal also comes with status 200. It is told apart by the message in the body,
            // so a check of the status alone would miss it.
            EXPECT_EQ(res->status, 200);
            EXPECT_EQ(nlohmann::json::parse(res->body)["message"], "Please log in again")
                << path << " " << res->body;
        }
        // The owner's own token opens it (the header scheme in any case).
        auto res = cli.Post(path, {{"Authorization", "bearer " + a.token}}, params);
        ASSERT_TRUE(res);
        // This asks only that the login refusal is absent, not that the request succeeds.
        EXPECT_NE(nlohmann::json::parse(res->body)["message"], "Please log in again") << path;
    }
    // Nothing of b's attempts reached a's account, and a's own save went to a only.
    EXPECT_EQ(userData(a)["user_data"]["total_ruby"], 999);
    // b never saved anything, so its user_data is null. A value here would mean that a request on
    // a's path with b's token had written to b's own account.
    EXPECT_TRUE(userData(b)["user_data"].is_null());
    // Unknown accounts look the same as foreign ones.
    EXPECT_TRUE(server->post("/getuserdata/nobody", {}, a.token).refused("Please log in again"));
}

// Time is moved by restarting the server with an offset in seconds, each counted from the real
// clock and not from the previous restart. Tokens issued before a restart are used after it, so
// sessions have to be kept in the storage and not just in the server's memory.
TEST_P(Security, SessionsExpireUnlessUsed) {
    Account a = server->registerUser("sleeper1");
    Account b = server->registerUser("sleeper2");
    const int64_t day = 86400;
    // Used on day 20: a's session slides to day 50; b's stays at day 30.
    ASSERT_EQ(server->restart({"--clock-offset", std::to_string(20 * day)}), "");
    ASSERT_TRUE(server->post("/getuserdata/" + a.userId, {}, a.token).ok());
    ASSERT_EQ(server->restart({"--clock-offset", std::to_string(31 * day)}), "");
    // This use on day 31 slides a's session again, to day 61, which is why the last step goes to
    // day 70.
    EXPECT_TRUE(server->post("/getuserdata/" + a.userId, {}, a.token).ok());
    EXPECT_TRUE(server->post("/getuserdata/" + b.userId, {}, b.token).refused("Please log in again"));
    ASSERT_EQ(server->restart({"--clock-offset", std::to_string(70 * day)}), "");
    EXPECT_TRUE(server->post("/getuserdata/" + a.userId, {}, a.token).refused("Please log in again"));
    // Logging in again gives a working token.
    Answer login = server->post("/login/1", {{"username", "sleeper1"}, {"user_pass", a.password}});
    ASSERT_TRUE(login.ok());
    EXPECT_TRUE(server->post("/getuserdata/" + a.userId, {}, login.data()["token"]).ok());
}

TEST_P(Security, FailedLoginsLockTheGuesserNotTheOwner) {
    ASSERT_EQ(
        server->restart({"--forwarded-for", "--login-limit-address", "25", "--login-limit-account", "40"}),
        "");
    Account a = server->registerUser("guarded_a");
    Account b = server->registerUser("guarded_b");
    httplib::Client cli("127.0.0.1", server->process().port());
    auto login = [&](const std::string& name, const std::string& pass, const std::string& from) {
        auto res = cli.Post("/login/1", {{"X-Forwarded-For", "203.0.113.9, " + from}},
                            httplib::Params{{"username", name}, {"user_pass", pass}});
        return res ? nlohmann::json::parse(res->body)["message"].get<std::string>()
                   : std::string("no answer");
    };
    const std::string wrong = "Wrong user name or password";
    const std::string locked = "Too many attempts, try again later";
    // Ten wrong passwords for a from one address: a is locked there, not for its owner elsewhere,
    // and that address may still log in to other accounts.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(login("guarded_a", "wrong-pass", "10.0.0.1"), wrong);
    EXPECT_EQ(login("GUARDED_A", a.password, "10.0.0.1"), locked);
    EXPECT_EQ(login("guarded_a", a.password, "10.0.0.2"), "");
    EXPECT_EQ(login("guarded_b", b.password, "10.0.0.1"), "");

    // Failures from one address over many names (a proxy of many players): only far more of them
    // lock the address.
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(login("ghost_" + std::to_string(i), "whatever", "10.0.2.1"), wrong);
    EXPECT_EQ(login("guarded_b", b.password, "10.0.2.1"), "");
    EXPECT_EQ(login("ghost_x", "whatever", "10.0.2.1"), wrong);
    EXPECT_EQ(login("guarded_b", b.password, "10.0.2.1"), locked);
    EXPECT_EQ(login("guarded_b", b.password, "10.0.2.2"), "");

    // One account guessed from everywhere: locked for all past its own, much higher limit.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(login("guarded_a", "wrong-pass", "10.1.0." + std::to_string(i)), wrong);
    EXPECT_EQ(login("guarded_a", a.password, "10.2.0.1"), locked);
    EXPECT_EQ(login("guarded_b", b.password, "10.2.0.1"), "");
}

TEST_P(Security, DatabaseAndLogHoldNoPasswordOrToken) {
    const std::string password = "Plain-Text-Secret-42";
    Account a = server->registerUser("hashed_one", password);
    Answer login = server->post("/login/1", {{"username", "hashed_one"}, {"user_pass", password}});
    ASSERT_TRUE(login.ok());
    const std::string token = login.data()["token"];
    // The login's token is used once, so the server has also handled a presented token before its
    // files and log are searched.
    ASSERT_TRUE(server->post("/getuserdata/" + a.userId, {}, token).ok());

    std::vector<std::string> hashes, digests;
    if (GetParam() == "sqlite") {
        sqlite3* db = nullptr;
        ASSERT_EQ(
            sqlite3_open_v2((server->dataDir() + "/twinline.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
        // ASSERT_EQ leaves only the lambda, not the test. If the statement cannot be prepared, out
        // stays empty and the size checks further down stop the test.
        auto column = [&](const char* sql, std::vector<std::string>& out) {
            sqlite3_stmt* st = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK);
            while (sqlite3_step(st) == SQLITE_ROW)
                out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            sqlite3_finalize(st);
        };
        column("SELECT password_hash FROM users", hashes);
        column("SELECT token_digest FROM sessions", digests);
        sqlite3_close(db);
        // Not in any page of the files either.
        for (const char* file : {"/twinline.db", "/twinline.db-wal"}) {
            // A file that does not exist reads as empty text, so the write-ahead log need not be
            // there.
            std::ifstream in(server->dataDir() + file, std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            EXPECT_EQ(bytes.str().find(password), std::string::npos) << file;
            EXPECT_EQ(bytes.str().find(token), std::string::npos) << file;
        }
    } else {
        pqxx::connection conn(server->pgConninfo());
        pqxx::nontransaction t(conn);
        for (const auto& r : t.exec("SELECT password_hash FROM users")) hashes.emplace_back(r[0].c_str());
        for (const auto& r : t.exec("SELECT token_digest FROM sessions")) digests.emplace_back(r[0].c_str());
    }
    // One account was registered on a fresh server, so there is exactly one hash to look at.
    ASSERT_EQ(hashes.size(), 1u);
    // argon2id with 19 MiB and 2 passes at least.
    EXPECT_EQ(hashes[0].rfind("$argon2id$v=19$m=19456,t=2,p=1$", 0), 0u) << hashes[0];
    ASSERT_EQ(digests.size(), 2u);  // the registration's session and the login's
    for (const auto& d : digests) {
        EXPECT_NE(d, token);
        EXPECT_NE(d, a.token);
        EXPECT_EQ(d.size(), 64u);
    }
    // The log is read while the server still runs, so it covers what was written up to this point.
    const std::string log = server->process().stderrText();
    EXPECT_EQ(log.find(password), std::string::npos);
    EXPECT_EQ(log.find(token), std::string::npos);
}

TW_BOTH_STORAGES(Security);

}  // namespace
}  // namespace tw::test
