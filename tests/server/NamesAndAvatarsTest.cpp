// What others see of a player: names without markup or invisible characters, built-in avatars.
#include <gtest/gtest.h>

#include "server/BattlePlay.h"
#include "server/DirectSql.h"
#include "server/ServerFixture.h"

namespace tw::test {
namespace {

class NamesAndAvatars : public ServerFixture {};

TEST_P(NamesAndAvatars, NamesThatDrawDifferentlyThanTheyReadAreRefused) {
    // Label and name. The characters are written as escapes because many of them could not be seen
    // in the source.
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
        // Names that show as nothing, or as another name.
        {"hangul fillers only", "\u3164\u3164\u3164\u3164\u3164"},
        {"a hangul choseong filler", "\u115Fplayer"},
        {"a halfwidth hangul filler", "pla\uFFA0yer"},
        {"blank braille patterns", "\u2800\u2800\u2800\u2800\u2800"},
        {"a combining grapheme joiner", "admin\u034F12"},
        {"a line separator", "line\u2028break"},
        {"a paragraph separator", "para\u2029graph"},
        {"a no-break space", "no\u00A0break"},
        {"an ideographic space inside", "wide\u3000space"},
        {"an em space", "em\u2003space"},
        {"combining marks only", "\u0301\u0301\u0301\u0301\u0301"},
        {"a variation selector after a letter", "vari\uFE0Fant"},
    };
    for (const auto& [what, name] : refused) {
        Answer a =
            server->post("/register/1",
                         {{"username", name}, {"user_pass", "secret-pass"}, {"user_email", "x@example.com"}});
        // Comparing the exact message matters: a refusal over the password or the e-mail would
        // otherwise pass for a refused name.
        EXPECT_TRUE(a.refused("The user name holds characters that are not allowed"))
            << what << ": " << a.text;
    }
    // Near neighbours of the refused names, to keep the rule from growing too wide. The variation
    // selector that is refused after a letter is fine after the heart, and two plain spaces inside
    // a name are fine where a no-break space is not.
    for (const std::string name : {"Jürgen Müller", "김철수김철", "Nguyễn Văn A", "emoji 😀 fan", "a-b_c.d",
                                   "heart \u2764\uFE0F fan", "double  space"}) {
        // These registrations share one e-mail address, so the test also relies on an address not
        // having to be unique.
        Answer a =
            server->post("/register/1",
                         {{"username", name}, {"user_pass", "secret-pass"}, {"user_email", "y@example.com"}});
        EXPECT_TRUE(a.ok()) << name << ": " << a.text;
    }
}

TEST_P(NamesAndAvatars, NamesThatFoldToOneKeyAreOneName) {
    // Without this first account the twins below would have nothing to collide with.
    ASSERT_FALSE(server->registerUser("look_alike").token.empty());
    for (const std::string twin :
         {"\uFF4Cook_alike", "LOOK_ALIKE", "\uFF2C\uFF2F\uFF2F\uFF2B_alike", "look_\uFF41like"}) {
        Answer a =
            server->post("/register/1",
                         {{"username", twin}, {"user_pass", "secret-pass"}, {"user_email", "t@example.com"}});
        // The message is "taken", not "not allowed": fullwidth letters and capitals are valid in
        // themselves, and these names fail only because they fold to look_alike.
        EXPECT_TRUE(a.refused("This user name is taken")) << twin << ": " << a.text;
    }
    // The fullwidth form logs in to the same account.
    EXPECT_TRUE(
        server->post("/login/1", {{"username", "\uFF4Cook_alike"}, {"user_pass", "secret-pass"}}).ok());
}

TEST_P(NamesAndAvatars, AccountsStoredUnderOlderRulesKeepLoggingIn) {
    // Registered by older servers: a fullwidth name stored under its old key (beside an account
    // that now holds its new one), another alone, and a name today's rules refuse.
    const Account taken = server->registerUser("wide_name");
    // Registered under plain names first and renamed in the database afterwards, since
    // registration today would fold or refuse the names wanted here.
    const Account fullwidth = server->registerUser("wide_twin");
    const Account alone = server->registerUser("alone_one");
    const Account joiner = server->registerUser("admin_cgj");
    // Only the name and its key change. The user id and password stay, so the later logins can
    // still use "secret-pass" and be matched by id. The values go into the SQL unescaped, so they
    // must hold no quote.
    auto rename = [&](const Account& a, const std::string& name, const std::string& key) {
        execSql(*server, "UPDATE users SET username='" + name + "', name_key='" + key + "' WHERE user_id='" +
                             a.userId + "'");
    };
    rename(fullwidth, "\uFF57ide_name", "\uFF57ide_name");  // fullwidth w; its new key is wide_name's
    rename(alone, "\uFF41lone_two", "\uFF41lone_two");
    rename(joiner, "admin\u034F12", "admin\u034F12");
    // The rows were changed behind the running server; the checks below depend on what a start
    // does with such old keys.
    ASSERT_EQ(server->restart(), "");
    // Success alone would not be enough: wide_name and its fullwidth twin fold to the same key, so
    // the user id has to show which account was reached.
    auto logsIn = [&](const std::string& name, const Account& a) {
        Answer login = server->post("/login/1", {{"username", name}, {"user_pass", "secret-pass"}});
        return login.ok() && login.data().value("user_id", "") == a.userId;
    };
    EXPECT_TRUE(logsIn("wide_name", taken));
    // The exact old spelling leads to its own account, although its folded form belongs to the
    // other one.
    EXPECT_TRUE(logsIn("\uFF57ide_name", fullwidth));
    EXPECT_TRUE(logsIn("\uFF41lone_two", alone));
    EXPECT_TRUE(logsIn("alone_two", alone));  // given today's key at the start
    EXPECT_TRUE(logsIn("admin\u034F12", joiner));
    // And today's key keeps lookalikes of them out.
    Answer twin = server->post(
        "/register/1",
        {{"username", "ALONE_TWO"}, {"user_pass", "secret-pass"}, {"user_email", "t@example.com"}});
    // ALONE_TWO folds to alone_two, a key that the renamed row did not have before the restart.
    EXPECT_TRUE(twin.refused("This user name is taken")) << twin.text;
}

TEST_P(NamesAndAvatars, AvatarsAreBuiltInNumbersOnly) {
    Account a = server->registerUser("avatar_one");
    // Rubies and experience stay the same on each call, so the avatar alone decides between
    // success and refusal.
    auto save = [&](const std::string& avatar) {
        return server->post("/savedata/" + a.userId,
                            {{"total_ruby", "1"}, {"user_exp", "1"}, {"avatar_url", avatar}}, a.token);
    };
    // Besides addresses and markup, these are the edges of the number form: 100 is one past the
    // highest accepted below, 07 has a leading zero, and the empty string is no number.
    for (const std::string bad :
         {"file:///etc/passwd", "javascript:alert(1)", "https://tracker.example/p.png?u=1", "100", "07", "-1",
          " 1", "1a", "<b>", ""}) {
        EXPECT_TRUE(save(bad).refused("Invalid data")) << bad;
    }
    for (const std::string good : {"0", "7", "42", "99"}) {
        ASSERT_TRUE(save(good).ok()) << good;
        // Read back through another request, which shows that the value was stored and not merely
        // accepted.
        EXPECT_EQ(server->post("/getuserdata/" + a.userId, {}, a.token).data()["avatar_url"], good);
    }
}

TEST_P(NamesAndAvatars, AddressesStoredByOlderServersReachNobody) {
    Account owner = server->registerUser("old_avatar");
    Account viewer = server->registerUser("viewer_one");
    // The owner needs a record on board 22, because the viewer's /getrecord request below is
    // answered with it. Its id also serves as the opponent for earnCups.
    Answer rec = server->post("/saverecord/" + owner.userId,
                              {{"replay_data", replayOf(1)}, {"chall_index", "22"}}, owner.token);
    ASSERT_TRUE(rec.ok()) << rec.text;
    const std::string opp = rec.data()["record_id"];
    // Set directly in the database, as /savedata refuses such a value.
    execSql(*server,
            "UPDATE users SET avatar_url='https://tracker.example/pixel.png' WHERE username='old_avatar'");
    Answer got = server->post("/getrecord/" + viewer.userId + "/22", {}, viewer.token);
    ASSERT_TRUE(got.ok()) << got.text;
    // Confirms that the record is the altered player's; otherwise the "0" checked next could be
    // another player's ordinary avatar.
    EXPECT_EQ(got.data()["username"], "old_avatar");
    EXPECT_EQ(got.data()["avatar_url"], "0");
    EXPECT_EQ(server->post("/getuserdata/" + owner.userId, {}, owner.token).data()["avatar_url"], "0");
    // A ranked player's address would show in every weekly list.
    Account ranked = server->registerUser("ranked_one");
    execSql(*server, "UPDATE users SET avatar_url='javascript:alert(1)' WHERE username='ranked_one'");
    // The cups are what bring this player into the weekly list, where the viewer then looks.
    earnCups(*server, ranked, opp, 60);
    Answer list = server->post("/getweeklycups/0/" + viewer.userId, {}, viewer.token);
    // Must stop the test on a mismatch, since the next lines index the first row.
    ASSERT_EQ(list.data()["rows"].size(), 1u) << list.text;
    EXPECT_EQ(list.data()["rows"][0]["username"], "ranked_one");
    EXPECT_EQ(list.data()["rows"][0]["avatar_url"], "0");
}

// TEST_P bodies run only once their suite is instantiated, so the tests above depend on this line.
TW_BOTH_STORAGES(NamesAndAvatars);

}  // namespace
}  // namespace tw::test
