// Hostile input on every field and path element: the server answers an envelope or an HTTP
// error, stays up, runs no text as SQL and keeps accounts apart.
#include <gtest/gtest.h>

#include "server/ServerFixture.h"

namespace tw::test {
namespace {

// Every test here is a TEST_P and starts from a running `server`; the requests go over HTTP, so a
// crash shows as a request without an answer.
class BadInput : public ServerFixture {
protected:
    // An answer we accept for hostile input: a JSON envelope, or a 4xx error.
    static void expectSane(const Answer& a, const std::string& what) {
        // Status 0 stands for no answer at all, so it is ruled out before the body is looked at.
        // An ASSERT in this void helper leaves only the helper: the caller's loop goes on with the
        // next input, and `what` tells which one failed.
        ASSERT_NE(a.status, 0) << what << ": no answer (crashed?)";
        if (a.status == 200) {
            ASSERT_TRUE(a.body.is_object()) << what << ": " << a.text;
            // Success and refusal both pass, since a bad value in a field the endpoint does not
            // need may do no harm.
            EXPECT_TRUE(a.body["errorcode"] == 0 || a.body["errorcode"] == 1) << what;
            EXPECT_TRUE(a.body["message"].is_string()) << what;
        } else {
            EXPECT_GE(a.status, 400) << what;
            // A 5xx fails here, and so does a redirect, by the check above.
            EXPECT_LT(a.status, 500) << what;
        }
    }
};

const std::vector<std::pair<std::string, std::string>>& hostileValues() {
    // The oversized value is 204,800 bytes, well under the one mebibyte body limit tested below,
    // so it reaches the field handling and is not stopped as a 413. The NUL entry passes its
    // length, 7, because the string would otherwise end after "abc". The huge number does not fit
    // 64 bits, and the negative one is one below the lowest 32-bit value.
    static const std::vector<std::pair<std::string, std::string>> values = {
        {"empty", ""},
        {"oversized", std::string(200 * 1024, '7')},
        {"not UTF-8", "ab\xff\xfe\xc0\xaf"},
        {"NUL", std::string("abc\0def", 7)},
        {"SQL quote", "x' OR '1'='1"},
        {"SQL statement", "1; DROP TABLE users; --"},
        {"SQL comment", "admin'--"},
        {"path", "../../etc/passwd"},
        {"huge number", "99999999999999999999999"},
        {"negative", "-2147483649"},
    };
    return values;
}

// Each endpoint starts from a complete form and has one field spoiled at a time, so the other
// fields cannot hide how that one is handled. A form of three fields makes 3 * (1 missing + 10
// hostile + 1 twice) + 3 = 39 requests.
TEST_P(BadInput, EveryFieldMissingEmptyOversizedBrokenOrSqlLooking) {
    Account a = server->registerUser("field_a");
    Account b = server->registerUser("field_b");
    // The values 77, 88 and 3 differ from the 5, 6 and 2 that a saves, so a write that lands on
    // the wrong account shows in the checks at the end.
    ASSERT_TRUE(server
                    ->post("/savedata/" + b.userId,
                           {{"total_ruby", "77"}, {"user_exp", "88"}, {"avatar_url", "3"}}, b.token)
                    .ok());
    // A real record of b, so the battle upload below names an opponent's record that exists.
    const std::string bRecord =
        server->post("/saverecord/" + b.userId, {{"replay_data", replayOf(3)}, {"chall_index", "4"}}, b.token)
            .data()["record_id"];

    struct Endpoint {
        std::string path;
        FormFields form;
        bool withToken;
    };
    // An earlier variation may already have registered fresh_user; that does not matter, as
    // expectSane takes a refusal too.
    const std::vector<Endpoint> endpoints = {
        {"/login/1", {{"username", "field_a"}, {"user_pass", "secret-pass"}}, false},
        {"/register/1",
         {{"username", "fresh_user"},
          {"user_pass", "secret-pass"},
          {"user_email", "fresh@example.com"},
          {"user_id", "rfresh1"},
          {"account_type", "0"},
          {"platform", "android"}},
         false},
        {"/savedata/" + a.userId, {{"total_ruby", "5"}, {"user_exp", "6"}, {"avatar_url", "2"}}, true},
        {"/getuserdata/" + a.userId, {{"user_id", a.userId}}, true},
        {"/getrecord/" + a.userId + "/22", {{"ruby", "5"}}, true},
        {"/getweeklycups/0/" + a.userId, {{"user_id", a.userId}}, true},
        {"/getweekly_battle_result/" + a.userId + "/0", {{"user_exp", "5"}}, true},
        {"/saverecord/" + a.userId,
         {{"replay_data", replayOf(2)},
          {"chall_index", "4"},
          {"battle_user_id", a.userId},
          {"battle_username", "field_a"},
          {"battle_opponent_record_id", bRecord},
          {"battle_opponent_username", "field_b"},
          {"battle_result", "win"},
          {"battle_cups", "1"}},
         true},
    };
    for (const Endpoint& ep : endpoints) {
        const std::string token = ep.withToken ? a.token : "";
        expectSane(server->post(ep.path, {}, token), ep.path + " without fields");
        for (std::size_t f = 0; f < ep.form.size(); ++f) {
            FormFields missing = ep.form;
            missing.erase(missing.begin() + static_cast<long>(f));
            expectSane(server->post(ep.path, missing, token), ep.path + " without " + ep.form[f].first);
            for (const auto& [kind, value] : hostileValues()) {
                // A new copy for each value, so only one field is bad at a time.
                FormFields form = ep.form;
                form[f].second = value;
                expectSane(server->post(ep.path, form, token), ep.path + " " + ep.form[f].first + " " + kind);
            }
            // A field given twice, and a raw body that is no form at all.
            FormFields twice = ep.form;
            // The valid value stays first and the second one follows at the end of the body.
            twice.push_back({ep.form[f].first, "second"});
            expectSane(server->post(ep.path, twice, token), ep.path + " twice " + ep.form[f].first);
        }
        // Bad percent escapes, empty pairs and a byte that is not UTF-8, all in one body.
        expectSane(server->postRaw(ep.path, "%%%&&&===%zz\xff", token), ep.path + " broken body");
        expectSane(server->postRaw(ep.path, "{\"username\":\"x\"}", token, "application/json"),
                   ep.path + " json");
    }

    // Still up, and b's account untouched by everything a sent.
    EXPECT_EQ(server->request("GET", "/health").status, 200);
    // Read with b's own token. The ruby count comes back as a number, while the avatar stays a
    // string.
    Answer bData = server->post("/getuserdata/" + b.userId, {}, b.token);
    ASSERT_TRUE(bData.ok());
    EXPECT_EQ(bData.data()["user_data"]["total_ruby"], 77);
    EXPECT_EQ(bData.data()["user_exp"], 88);
    EXPECT_EQ(bData.data()["avatar_url"], "3");
    EXPECT_EQ(bData.data()["username"], "field_b");
    Answer aData = server->post("/getuserdata/" + a.userId, {}, a.token);
    ASSERT_TRUE(aData.ok());
    // Only the id is compared, because a's own saves in the loop may rightly have changed the
    // rest.
    EXPECT_EQ(aData.data()["user_id"], a.userId);
}

TEST_P(BadInput, SqlLookingTextIsKeptAsText) {
    const std::string name = "Robert'); DROP TABLE users;--";
    const std::string password = "' OR '1'='1";
    Answer reg = server->post(
        "/register/1", {{"username", name}, {"user_pass", password}, {"user_email", "bobby@tables.org"}});
    ASSERT_TRUE(reg.ok()) << reg.text;
    const std::string id = reg.data()["user_id"];
    const std::string token = reg.data()["token"];
    // The bystander holds 10 rubies, which the UPDATE in the avatar text below would turn into
    // 999999 if it ever ran.
    Account other = server->registerUser("bystander");
    ASSERT_TRUE(
        server->post("/savedata/" + other.userId, {{"total_ruby", "10"}, {"user_exp", "1"}}, other.token)
            .ok());

    Answer login = server->post("/login/1", {{"username", name}, {"user_pass", password}});
    ASSERT_TRUE(login.ok()) << login.text;
    // The name must come back unchanged, quote and semicolons included: neither escaped nor cut.
    EXPECT_EQ(login.data()["username"], name);
    // The first try has the right name and a condition that is always true as its password. The
    // second has the bystander's real password, but a name whose tail would comment out the rest
    // of a query. Both must fail like any wrong login.
    EXPECT_TRUE(server->post("/login/1", {{"username", name}, {"user_pass", "x' OR 'a'='a"}})
                    .refused("Wrong user name or password"));
    EXPECT_TRUE(server->post("/login/1", {{"username", "bystander' --"}, {"user_pass", "secret-pass"}})
                    .refused("Wrong user name or password"));

    // An avatar is a built-in number: this one is refused, and changes nothing anywhere.
    const std::string avatar = "0'; UPDATE users SET total_ruby=999999; --";
    EXPECT_TRUE(
        server
            ->post("/savedata/" + id, {{"total_ruby", "1"}, {"user_exp", "2"}, {"avatar_url", avatar}}, token)
            .refused("Invalid data"));
    // Still the avatar from before the refused save.
    EXPECT_EQ(server->post("/getuserdata/" + id, {}, token).data()["avatar_url"], "0");
    EXPECT_EQ(server->post("/getuserdata/" + other.userId, {}, other.token).data()["user_data"]["total_ruby"],
              10);
}

TEST_P(BadInput, HostilePathElements) {
    Account a = server->registerUser("path_owner");
    // Most are percent-encoded, so the slash, NUL or dots appear only once the server decodes the
    // element. The last two wrap a's real id, to catch a path that is tidied up after decoding and
    // then reaches the account.
    const std::vector<std::string> ids = {
        "",
        "..",
        ".",
        "%2F",
        "a%2Fb",
        "%2E%2E",
        "..%2F..%2Fetc",
        "a%20b",
        "%00",
        "%FF%FE",
        "x'%20OR%20'1'%3D'1",
        std::string(10000, 'x'),
        a.userId + "%2F..",
        "%2e%2e%2f" + a.userId,
    };
    // Where a path has two elements the other one stays valid, so the hostile one alone decides
    // the answer.
    const std::vector<std::string> templates = {
        "/savedata/{}",
        "/getuserdata/{}",
        "/getrecord/{}/22",
        "/getrecord/" + a.userId + "/{}",
        "/getweeklycups/{}/" + a.userId,
        "/getweeklycups/0/{}",
        "/getweekly_battle_result/{}/0",
        "/getweekly_battle_result/" + a.userId + "/{}",
        "/saverecord/{}",
        "/login/{}",
        "/register/{}",
    };
    for (const auto& t : templates) {
        for (const auto& id : ids) {
            std::string path = t;
            path.replace(path.find("{}"), 2, id);
            // One form serves all the endpoints and carries a's valid token, login and save
            // fields: if a path were wrongly taken for a's, the request could succeed and leave a
            // trace.
            Answer ans = server->post(path,
                                      {{"total_ruby", "1"},
                                       {"user_exp", "1"},
                                       {"replay_data", replayOf(1)},
                                       {"chall_index", "1"},
                                       {"username", "path_owner"},
                                       {"user_pass", "secret-pass"},
                                       {"user_email", "p@example.com"}},
                                      a.token);
            // Paths are cut to 100 characters in messages, as one id is 10,000 long.
            ASSERT_NE(ans.status, 0) << path.substr(0, 100);
            if (ans.status == 200) {
                ASSERT_TRUE(ans.body.is_object()) << path.substr(0, 100);
                // Only the owner's own, plain id may act on the owner's account.
                EXPECT_EQ(ans.body["errorcode"], 0) << path.substr(0, 100) << " " << ans.text;
            } else {
                EXPECT_GE(ans.status, 400);
                EXPECT_LT(ans.status, 500);
            }
        }
    }
    Answer data = server->post("/getuserdata/" + a.userId, {}, a.token);
    // The account never saved under its plain id, so user_data must still be null.
    EXPECT_TRUE(data.data()["user_data"].is_null());  // no save reached the account by another path
}

TEST_P(BadInput, UnknownPathsAndOtherMethods) {
    // Missing or extra elements, other letter case and a doubled slash each make a path unknown,
    // which is a 404 and not a 405.
    for (const std::string path : {"/", "/login", "/login/1/extra", "/LOGIN/1", "/admin", "/savedata",
                                   "/getrecord/u1", "/getrecord/u1/22/3", "/health/x", "/login//1"}) {
        EXPECT_EQ(server->request("POST", path).status, 404) << path;
    }
    for (const std::string path :
         {"/login/1", "/register/1", "/savedata/u1", "/getuserdata/u1", "/getrecord/u1/22",
          "/getweeklycups/0/u1", "/getweekly_battle_result/u1/0", "/saverecord/u1"}) {
        // No token is sent and u1 was not registered here, yet the answer must be 405: the method
        // is judged first.
        for (const std::string method : {"GET", "PUT", "DELETE", "PATCH", "OPTIONS"}) {
            EXPECT_EQ(server->request(method, path).status, 405) << method << " " << path;
        }
    }
    EXPECT_EQ(server->request("POST", "/health").status, 405);
    Answer health = server->request("GET", "/health");
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(health.body["status"], "ok");
}

TEST_P(BadInput, BodyOverOneMebibyteIsRefused) {
    // With the field names the body is 1,048,607 bytes, 31 over the limit. The one below has
    // 1,000,021 and must get as far as the login check, which refuses it as an unknown name.
    Answer big =
        server->postRaw("/login/1", "username=" + std::string(1024 * 1024 + 10, 'a') + "&user_pass=x");
    EXPECT_EQ(big.status, 413);
    Answer fits = server->postRaw("/login/1", "username=" + std::string(1000 * 1000, 'a') + "&user_pass=x");
    EXPECT_TRUE(fits.refused("Wrong user name or password")) << fits.status << " " << fits.text;
    EXPECT_EQ(server->request("GET", "/health").status, 200);
}

TW_BOTH_STORAGES(BadInput);

}  // namespace
}  // namespace tw::test
