// Logging out, trimming an account's sessions, and the shape of refusals the game reads blindly.
#include <gtest/gtest.h>

#include "server/ServerFixture.h"

namespace tw::test {
namespace {

class Sessions : public ServerFixture {
protected:
    std::string login(const Account& a) {
        Answer got = server->post("/login/1", {{"username", a.username}, {"user_pass", a.password}});
        EXPECT_TRUE(got.ok()) << got.text;
        return got.ok() ? got.data()["token"].get<std::string>() : "";
    }
    bool works(const Account& a, const std::string& token) {
        return server->post("/getuserdata/" + a.userId, {}, token).ok();
    }
};

TEST_P(Sessions, LogoutRevokesOnlyItsOwnToken) {
    Account a = server->registerUser("leaving_1");
    Account b = server->registerUser("staying_1");
    const std::string phone = login(a);
    ASSERT_TRUE(works(a, a.token));
    ASSERT_TRUE(works(a, phone));
    // Another account's token, a made-up one and none at all end nothing.
    for (const std::string& token : {b.token, std::string("made-up-token"), std::string()}) {
        EXPECT_TRUE(server->post("/logout/" + a.userId, {}, token).refused("Please log in again"));
    }
    Answer out = server->post("/logout/" + a.userId, {}, a.token);
    ASSERT_TRUE(out.ok()) << out.text;
    EXPECT_FALSE(works(a, a.token));
    EXPECT_TRUE(server->post("/logout/" + a.userId, {}, a.token).refused("Please log in again"));
    EXPECT_TRUE(works(a, phone));
    EXPECT_TRUE(works(b, b.token));
    // Still revoked after a restart: storage forgot it, not only this process.
    ASSERT_EQ(server->restart(), "");
    EXPECT_FALSE(works(a, a.token));
    EXPECT_TRUE(works(a, phone));
}

TEST_P(Sessions, TrimmingDropsTheOldestSessions) {
    Account a = server->registerUser("many_phones");
    // The registration's session and 21 logins, all within a second or two: the same expiry.
    std::vector<std::string> tokens{a.token};
    for (int i = 0; i < 21; ++i) tokens.push_back(login(a));
    // The 20 newest live on; the two oldest are gone.
    EXPECT_FALSE(works(a, tokens[0]));
    EXPECT_FALSE(works(a, tokens[1]));
    for (std::size_t i = 2; i < tokens.size(); ++i) EXPECT_TRUE(works(a, tokens[i])) << i;
}

TEST_P(Sessions, RefusedWeeklyListsStillHoldMeAndRows) {
    Account a = server->registerUser("ranked_nobody");
    for (const auto& [path, token] : std::vector<std::pair<std::string, std::string>>{
             {"/getweeklycups/0/" + a.userId, "bad-token"},
             {"/getweeklycups/0/" + a.userId, ""},
             {"/getweeklycups/x/" + a.userId, a.token},
         }) {
        Answer got = server->post(path, {}, token);
        ASSERT_EQ(got.status, 200) << path;
        EXPECT_EQ(got.body["errorcode"], 0) << got.text;
        EXPECT_EQ(got.data()["me"]["rank"], 0) << got.text;
        EXPECT_TRUE(got.data()["rows"].is_array() && got.data()["rows"].empty()) << got.text;
    }
}

TW_BOTH_STORAGES(Sessions);

}  // namespace
}  // namespace tw::test
