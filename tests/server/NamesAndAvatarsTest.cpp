// What others see of a player: names without markup or invisible characters, built-in avatars.
#include <gtest/gtest.h>

#include "server/BattlePlay.h"
#include "server/DirectSql.h"
#include "server/ServerFixture.h"

namespace tw::test {
namespace {

class NamesAndAvatars : public ServerFixture {};

TEST_P(NamesAndAvatars, NamesThatDrawDifferentlyThanTheyReadAreRefused) {
    const std::vector<std::pair<const char*, std::string>> refused = {
        {"colour markup", "<color=#FF0000FF>Admin</color>"},
        {"size markup", "<size=90>HUGE</size>"},
        {"a lone angle bracket", "less<than"},
        {"right-to-left override", "abc\u202Edcba"},
        {"left-to-right isolate", "abc\u2066defg"},
        {"zero-width space", "ali\u200Bce"},
        {"zero-width joiner", "ali\u200Dce"},
        {"byte order mark", "\uFEFFalice"},
        {"soft hyphen", "ali\u00ADce"},
        {"leading space", " alice"},
        {"trailing space", "alice "},
        {"trailing ideographic space", "alice\u3000"},
        {"a control character", "tab\tname"},
    };
    for (const auto& [what, name] : refused) {
        Answer a =
            server->post("/register/1",
                         {{"username", name}, {"user_pass", "secret-pass"}, {"user_email", "x@example.com"}});
        EXPECT_TRUE(a.refused("The user name holds characters that are not allowed"))
            << what << ": " << a.text;
    }
    for (const std::string name : {"Jürgen Müller", "김철수김철", "Nguyễn Văn A", "emoji 😀 fan", "a-b_c.d"}) {
        Answer a =
            server->post("/register/1",
                         {{"username", name}, {"user_pass", "secret-pass"}, {"user_email", "y@example.com"}});
        EXPECT_TRUE(a.ok()) << name << ": " << a.text;
    }
}

TEST_P(NamesAndAvatars, AvatarsAreBuiltInNumbersOnly) {
    Account a = server->registerUser("avatar_one");
    auto save = [&](const std::string& avatar) {
        return server->post("/savedata/" + a.userId,
                            {{"total_ruby", "1"}, {"user_exp", "1"}, {"avatar_url", avatar}}, a.token);
    };
    for (const std::string bad :
         {"file:///etc/passwd", "javascript:alert(1)", "https://tracker.example/p.png?u=1", "100", "07", "-1",
          " 1", "1a", "<b>", ""}) {
        EXPECT_TRUE(save(bad).refused("Invalid data")) << bad;
    }
    for (const std::string good : {"0", "7", "42", "99"}) {
        ASSERT_TRUE(save(good).ok()) << good;
        EXPECT_EQ(server->post("/getuserdata/" + a.userId, {}, a.token).data()["avatar_url"], good);
    }
}

TEST_P(NamesAndAvatars, AddressesStoredByOlderServersReachNobody) {
    Account owner = server->registerUser("old_avatar");
    Account viewer = server->registerUser("viewer_one");
    Answer rec = server->post("/saverecord/" + owner.userId,
                              {{"replay_data", replayOf(1)}, {"chall_index", "22"}}, owner.token);
    ASSERT_TRUE(rec.ok()) << rec.text;
    const std::string opp = rec.data()["record_id"];
    execSql(*server,
            "UPDATE users SET avatar_url='https://tracker.example/pixel.png' WHERE username='old_avatar'");
    Answer got = server->post("/getrecord/" + viewer.userId + "/22", {}, viewer.token);
    ASSERT_TRUE(got.ok()) << got.text;
    EXPECT_EQ(got.data()["username"], "old_avatar");
    EXPECT_EQ(got.data()["avatar_url"], "0");
    EXPECT_EQ(server->post("/getuserdata/" + owner.userId, {}, owner.token).data()["avatar_url"], "0");
    // A ranked player's address would show in every weekly list.
    Account ranked = server->registerUser("ranked_one");
    execSql(*server, "UPDATE users SET avatar_url='javascript:alert(1)' WHERE username='ranked_one'");
    earnCups(*server, ranked, opp, 60);
    Answer list = server->post("/getweeklycups/0/" + viewer.userId, {}, viewer.token);
    ASSERT_EQ(list.data()["rows"].size(), 1u) << list.text;
    EXPECT_EQ(list.data()["rows"][0]["username"], "ranked_one");
    EXPECT_EQ(list.data()["rows"][0]["avatar_url"], "0");
}

TW_BOTH_STORAGES(NamesAndAvatars);

}  // namespace
}  // namespace tw::test
