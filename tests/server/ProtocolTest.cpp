// The game's requests against a real server process, on both storages.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <set>

#include <map>
#include <thread>

#include "server/BattlePlay.h"
#include "server/ServerFixture.h"

namespace tw::test {
namespace {

// Plays the game's side of the conversation: it posts forms to a live server and checks the JSON
// that comes back. The helpers put the user id in the path and send the session token along, so a
// test first registers an account and then passes it around. Data builds up in steps: a saved
// replay yields a record id, a battle names that id as its opponent, and the cups from battles
// feed the weekly list and, once the week has ended, the awards. A battle needs its opponent
// handed out by getrecord before the upload. Tests that need a later week restart the server with
// a clock offset and go on with the same accounts.
class Protocol : public ServerFixture {
protected:
    Answer save(const Account& a, int ruby, int exp, const std::string& avatar = "") {
        FormFields f{{"total_ruby", std::to_string(ruby)}, {"user_exp", std::to_string(exp)}};
        // An empty avatar leaves the field out instead of sending it blank, because a blank
        // avatar_url gets the whole save refused.
        if (!avatar.empty()) f.emplace_back("avatar_url", avatar);
        return server->post("/savedata/" + a.userId, f, a.token);
    }
    Answer record(const Account& a, int board, const std::string& replay) {
        return server->post("/saverecord/" + a.userId,
                            {{"replay_data", replay}, {"chall_index", std::to_string(board)}}, a.token);
    }
    // A battle as the game plays it: the opponent from getrecord first, then the upload.
    Answer battle(const Account& a, int board, const std::string& replay, const std::string& result, int cups,
                  const std::string& opponentRecord) {
        // ASSERT_TRUE cannot be used in a function that returns a value, so a missing ticket is
        // noted as a failure and the upload still goes out.
        EXPECT_TRUE(ticketFor(*server, a, opponentRecord));
        return uploadBattle(*server, a, board, replay, opponentRecord, result, cups);
    }
    // `boards` is the upper end of the range 1..boards from which the opponent's record may come.
    // The default 22 is the highest number the server accepts.
    Answer opponent(const Account& a, int boards = 22) {
        return server->post("/getrecord/" + a.userId + "/" + std::to_string(boards), {{"ruby", "30"}},
                            a.token);
    }
    Answer weeklyList(const Account& a) {
        return server->post("/getweeklycups/0/" + a.userId, {{"user_id", a.userId}}, a.token);
    }
    // The user id and the 0 stand in the opposite order to the path of the weekly list.
    Answer weeklyResult(const Account& a) {
        return server->post("/getweekly_battle_result/" + a.userId + "/0", {{"user_exp", "0"}}, a.token);
    }
};

TEST_P(Protocol, RegisterAndLoginAnswerTheUserRecordWithAToken) {
    const std::string gameId = "r1712345678device-1.x_y";
    Answer reg = server->post("/register/1", {{"username", "Alice_One"},
                                              {"user_pass", "secret-pass"},
                                              {"user_email", "alice@example.com"},
                                              {"user_id", gameId},
                                              {"account_type", "0"},
                                              {"platform", "android"}});
    ASSERT_TRUE(reg.ok()) << reg.text;
    const auto& d = reg.data();
    EXPECT_EQ(d["user_id"], gameId);  // the game's own id is kept
    EXPECT_EQ(d["username"], "Alice_One");
    EXPECT_EQ(d["user_email"], "alice@example.com");
    EXPECT_EQ(d["account_type"], "0");
    EXPECT_EQ(d["avatar_url"], "0");
    EXPECT_EQ(d["user_exp"], 0);
    // Must stop the test when the key is missing: `d` is const, and operator[] on a const json
    // object requires the key to exist.
    ASSERT_TRUE(d.contains("user_data"));
    EXPECT_TRUE(d["user_data"].is_null());  // never saved: the game asks no question
    const std::string regToken = d["token"];
    // A base64 character carries 6 bits: 22 of them hold 132, while 21 would hold 126.
    EXPECT_GE(regToken.size(), 22u);  // at least 128 bits in base64

    // Names are one account whatever their case.
    Answer login = server->post("/login/1", {{"username", "aLICE_oNE"}, {"user_pass", "secret-pass"}});
    ASSERT_TRUE(login.ok()) << login.text;
    EXPECT_EQ(login.data()["user_id"], gameId);
    EXPECT_EQ(login.data()["username"], "Alice_One");
    const std::string loginToken = login.data()["token"];
    EXPECT_NE(loginToken, regToken);
    // A new login does not end the earlier session; both tokens must still open the account.
    for (const auto& token : {regToken, loginToken}) {
        EXPECT_TRUE(server->post("/getuserdata/" + gameId, {{"user_id", gameId}}, token).ok());
    }

    // The password keeps its case, unlike the name. A wrong password and an unknown name get the
    // same message, so the answer does not tell which names exist.
    EXPECT_TRUE(server->post("/login/1", {{"username", "Alice_One"}, {"user_pass", "Secret-pass"}})
                    .refused("Wrong user name or password"));
    EXPECT_TRUE(server->post("/login/1", {{"username", "Nobody_here"}, {"user_pass", "secret-pass"}})
                    .refused("Wrong user name or password"));
    EXPECT_TRUE(server->post("/login/7", {{"username", "Alice_One"}, {"user_pass", "secret-pass"}})
                    .refused("Unknown game"));
}

TEST_P(Protocol, SavedRubiesExperienceAndAvatarComeBack) {
    Account a = server->registerUser("saver1");
    ASSERT_FALSE(a.token.empty());
    ASSERT_TRUE(save(a, 45, 300, "7").ok());
    Answer got = server->post("/getuserdata/" + a.userId, {{"user_id", a.userId}}, a.token);
    ASSERT_TRUE(got.ok()) << got.text;
    EXPECT_EQ(got.data()["user_data"]["total_ruby"], 45);
    EXPECT_EQ(got.data()["user_exp"], 300);
    EXPECT_EQ(got.data()["avatar_url"], "7");

    // Without "avatar_url" the avatar stays; a login answer carries the saved progress.
    ASSERT_TRUE(save(a, 50, 310).ok());
    Answer login = server->post("/login/1", {{"username", "saver1"}, {"user_pass", a.password}});
    ASSERT_TRUE(login.ok());
    EXPECT_EQ(login.data()["user_data"]["total_ruby"], 50);
    EXPECT_EQ(login.data()["user_exp"], 310);
    EXPECT_EQ(login.data()["avatar_url"], "7");

    // One defect per form: a missing counter, a negative one, an exponent, a number too large for
    // 32 bits, and a blank avatar. The refusal covers the whole form, even where the other fields
    // are good.
    for (const FormFields& bad :
         std::vector<FormFields>{{{"user_exp", "3"}},
                                 {{"total_ruby", "3"}},
                                 {{"total_ruby", "-1"}, {"user_exp", "3"}},
                                 {{"total_ruby", "1e3"}, {"user_exp", "3"}},
                                 {{"total_ruby", "99999999999"}, {"user_exp", "3"}},
                                 {{"total_ruby", "3"}, {"user_exp", "3"}, {"avatar_url", ""}}}) {
        EXPECT_TRUE(server->post("/savedata/" + a.userId, bad, a.token).refused("Invalid data"));
    }
    // Reads the account back to show that none of the refused forms changed the 50 rubies. The
    // form is empty here: the user id in the path and the token are enough.
    got = server->post("/getuserdata/" + a.userId, {}, a.token);
    EXPECT_EQ(got.data()["user_data"]["total_ruby"], 50);
}

// The game's whole progress is kept as it sends it and answered whole; the rubies are the
// counters' (a save without "user_data", as an older game sends, keeps the progress there).
TEST_P(Protocol, TheProgressIsKeptWholeWithinItsSizeLimit) {
    Account a = server->registerUser("keeper1");
    // Sends the counters and the progress in one form. The experience is fixed at 40, since these
    // cases turn on the rubies and the progress.
    auto saveWith = [&](int ruby, const std::string& userData) {
        return server->post("/savedata/" + a.userId,
                            {{"total_ruby", std::to_string(ruby)}, {"user_exp", "40"}, {"user_data", userData}},
                            a.token);
    };
    // The total_ruby inside the progress matches the 12 sent beside it. The answer takes its
    // rubies from the counter, so two different numbers would break the comparison of the whole
    // document below.
    const std::string progress = R"({"total_ruby":12,"store":{"mode_0_1_current_level":7,"battle_list_0":"{\"isWin\":true}"}})";
    ASSERT_TRUE(saveWith(12, progress).ok());
    Answer got = server->post("/getuserdata/" + a.userId, {{"user_id", a.userId}}, a.token);
    ASSERT_TRUE(got.ok()) << got.text;
    // Compares parsed JSON, so the order of keys and the spacing do not matter, while the escaped
    // quotes inside the nested string do.
    EXPECT_EQ(got.data()["user_data"], nlohmann::json::parse(progress));

    // This save has no user_data. The stored progress must survive it, with its total_ruby now
    // showing the new counter, 13.
    ASSERT_TRUE(save(a, 13, 41).ok());
    Answer login = server->post("/login/1", {{"username", "keeper1"}, {"user_pass", a.password}});
    EXPECT_EQ(login.data()["user_data"]["store"]["mode_0_1_current_level"], 7);
    EXPECT_EQ(login.data()["user_data"]["total_ruby"], 13);

    // The last entry is 65536 letters plus 18 characters of JSON around them, 65554 in all. It has
    // a message of its own, so the game can tell an oversized save from a malformed one.
    const struct {
        const char* what;
        std::string userData;
        const char* refusal;
    } bad[] = {
        {"not JSON", "{oops", "Invalid data"},
        {"not an object", "[1,2]", "Invalid data"},
        {"nested without end", std::string(100, '[') + std::string(100, ']'), "Invalid data"},
        {"over 64 KB", R"({"store":{"x":")" + std::string(64 * 1024, 'a') + R"("}})", "The saved progress is too large"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.what);
        // The form also carries 99 rubies, which are valid by themselves. Had the server stored
        // the counters before checking the progress, the 13 expected below would have become 99.
        EXPECT_TRUE(saveWith(99, b.userData).refused(b.refusal));
    }
    got = server->post("/getuserdata/" + a.userId, {}, a.token);
    EXPECT_EQ(got.data()["user_data"]["total_ruby"], 13) << "a refused save changes nothing";
    EXPECT_EQ(got.data()["user_data"]["store"]["mode_0_1_current_level"], 7);
    // Just under the limit is kept.
    const std::string big = R"({"store":{"x":")" + std::string(64 * 1024 - 40, 'b') + R"("}})";
    EXPECT_TRUE(saveWith(14, big).ok());
}

// A refused token says so beside its message, for a game that asks for the password again.
TEST_P(Protocol, AnEndedSessionIsMarkedInTheRefusal) {
    Account a = server->registerUser("ended1");
    Answer r = server->post("/savedata/" + a.userId, {{"total_ruby", "1"}, {"user_exp", "1"}}, "not-a-token");
    EXPECT_TRUE(r.refused("Please log in again"));
    // The mark sits at the top level of the answer, beside the message and outside data(), and it
    // is the number 1, not a boolean.
    EXPECT_EQ(r.body["session_ended"], 1) << r.text;
}

TEST_P(Protocol, RegistrationChecksTheForm) {
    // Takes the name first, so that the last row below, which differs from it just in case, runs
    // into it.
    ASSERT_FALSE(server->registerUser("Taken_Name").token.empty());
    struct Case {
        std::string name, pass, email, message;
    };
    // Each row breaks one rule and keeps the other fields valid, so the message shows which check
    // refused it. "valid_name" can be reused because none of the rows using it gets registered.
    const std::vector<Case> refused = {
        {"abcd", "secret", "a@example.com", "The user name must have at least 5 characters"},
        {std::string(33, 'n'), "secret", "a@example.com", "The user name must have at most 32 characters"},
        {"tab\tname", "secret", "a@example.com", "The user name holds characters that are not allowed"},
        {"valid_name", "1234", "a@example.com", "The password must have at least 5 characters"},
        {"valid_name", std::string(2000, 'p'), "a@example.com", "The password is too long"},
        {"valid_name", "secret", "a@example.info", "Invalid email address"},
        {"valid_name", "secret", "a@example", "Invalid email address"},
        {"valid_name", "secret", "a b@example.com", "Invalid email address"},
        {"taken_NAME", "secret", "a@example.com", "This user name is taken"},
    };
    for (const Case& c : refused) {
        Answer a = server->post("/register/1",
                                {{"username", c.name}, {"user_pass", c.pass}, {"user_email", c.email}});
        EXPECT_TRUE(a.refused(c.message)) << c.name << " " << c.email << ": " << a.text;
    }
    // Letters of any script count as characters and as word characters of an address.
    Answer korean = server->post("/register/1", {{"username", "김철수김철"},
                                                 {"user_pass", "비밀번호다"},
                                                 {"user_email", "jürgen.x-y@exämple.co.uk"}});
    EXPECT_TRUE(korean.ok()) << korean.text;
}

TEST_P(Protocol, UserIdIsKeptWhenWellFormedAndFree) {
    Account first = server->registerUser("first_user", "secret-pass", "r100dev");
    ASSERT_EQ(first.userId, "r100dev");
    // Taken, malformed or missing ids: the server makes its own.
    for (const std::string& id : {std::string("r100dev"), std::string("a/b"), std::string(".."),
                                  std::string(65, 'x'), std::string("bad id"), std::string("")}) {
        // Gives each registration a name of its own, so that a refusal can only come from the id.
        // Being static, it runs on when the test is repeated for the other storage, which does no
        // harm because the names only have to differ.
        static int n = 0;
        Account other = server->registerUser("other_user" + std::to_string(n++), "secret-pass", id);
        // An id that cannot be used does not fail the registration; the account is created under
        // another one.
        ASSERT_FALSE(other.token.empty()) << id;
        // For the blank id this also shows that the id made by the server is not empty.
        EXPECT_NE(other.userId, id);
        EXPECT_NE(other.userId, first.userId);
        EXPECT_EQ(other.userId.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789"), std::string::npos);
    }
}

TEST_P(Protocol, OpponentIsAnotherPlayersRecordOfTheAskedBoards) {
    Account a = server->registerUser("player_a");
    Account b = server->registerUser("player_b");
    const std::string replay = replayOf(3);
    Answer saved = record(a, 3, replay);
    ASSERT_TRUE(saved.ok()) << saved.text;
    EXPECT_FALSE(saved.data().contains("weekly_cups"));  // not a battle

    // The only record so far belongs to the asker, so having none of another player is a refusal
    // and not an empty answer.
    EXPECT_TRUE(opponent(a).refused("No opponent found, try again later"));     // never one's own record
    EXPECT_TRUE(opponent(b, 2).refused("No opponent found, try again later"));  // board 3 is not in 1..2

    // With all 22 boards allowed and a single record stored, the choice is certain and the fields
    // can be compared exactly.
    Answer got = opponent(b);
    ASSERT_TRUE(got.ok()) << got.text;
    const auto& d = got.data();
    EXPECT_EQ(d["record_id"], saved.data()["record_id"]);
    EXPECT_EQ(d["replay_data"], replay);
    EXPECT_EQ(d["user_id"], a.userId);
    // The board number comes back as text, while user_exp below is a JSON number. The comparison
    // is strict about the type.
    EXPECT_EQ(d["chall_index"], "3");
    EXPECT_EQ(d["username"], "player_a");
    EXPECT_EQ(d["avatar_url"], "0");
    EXPECT_EQ(d["user_exp"], 0);

    // Both ends of the range are tried, for asking and for saving: 0 and 23 are refused, so boards
    // run from 1 to 22.
    EXPECT_TRUE(opponent(b, 0).refused("Invalid board number"));
    EXPECT_TRUE(opponent(b, 23).refused("Invalid board number"));
    EXPECT_TRUE(record(a, 23, replay).refused("Invalid board number"));
    EXPECT_TRUE(record(a, 0, replay).refused("Invalid board number"));
    EXPECT_TRUE(record(a, 3, "0.0,0,15|1.0,2,15|2.0,END,END").refused("Invalid record"));
}

TEST_P(Protocol, OpponentsAreTheNearestFewOwners) {
    // Eight owners near the asker's experience, one far below it.
    Account asker = server->registerUser("asker_1");
    ASSERT_TRUE(save(asker, 10, 1000).ok());
    std::set<std::string> near;
    for (int i = 0; i < 8; ++i) {
        Account a = server->registerUser("expert_" + std::to_string(i));
        // Experience 990 to 997 against the asker's 1000 puts these owners 3 to 10 points away.
        // The novice, who never saves, stays at 0 and so 1000 away.
        ASSERT_TRUE(save(a, 10, 990 + i).ok());
        ASSERT_TRUE(record(a, 1, replayOf(4)).ok());
        // A second record per owner lets the test notice if records were drawn instead of owners.
        ASSERT_TRUE(record(a, 1, replayOf(5)).ok());
        near.insert(a.userId);
    }
    Account novice = server->registerUser("novice_1");
    ASSERT_TRUE(record(novice, 1, replayOf(2)).ok());
    std::set<std::string> met;
    for (int i = 0; i < 40; ++i) {
        Answer got = opponent(asker);
        ASSERT_TRUE(got.ok());
        EXPECT_TRUE(near.count(got.data()["user_id"])) << "a far owner while eight were near";
        met.insert(got.data()["user_id"]);
    }
    // Owners first, then their records: all eight are met, none crowds out the others.
    EXPECT_GE(met.size(), 6u);
    // Nobody near: the nearest there is.
    ASSERT_TRUE(save(asker, 10, -100000).ok());
    Answer got = opponent(asker);
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(got.data()["user_id"], novice.userId);
}

TEST_P(Protocol, BattleCupsCountOncePerRecord) {
    Account a = server->registerUser("owner_a");
    Account b = server->registerUser("fighter_b");
    const std::string opp = record(a, 2, replayOf(5)).data()["record_id"];

    // Eleven pairs against the opponent's five: the 6 cups are the difference. The lost battle
    // below follows the same sum, 3 - 5 = -2.
    Answer won = battle(b, 2, replayOf(11), "win", 6, opp);
    ASSERT_TRUE(won.ok()) << won.text;
    EXPECT_EQ(won.data()["weekly_cups"], 6);
    EXPECT_EQ(won.data()["lifetime_cups"], 6);

    // The same upload again (a retry) changes nothing and answers the same totals.
    Answer again = battle(b, 2, replayOf(11), "win", 6, opp);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.data()["record_id"], won.data()["record_id"]);
    EXPECT_EQ(again.data()["weekly_cups"], 6);
    EXPECT_EQ(again.data()["lifetime_cups"], 6);

    // Three pairs while the opponent made five: lost.
    Answer lost = battle(b, 2, "0.0,0,15|2.0,1,15|4.0,2,15|6.0,3,15|9.0,END,END", "lose", -2, opp);
    ASSERT_TRUE(lost.ok());
    EXPECT_EQ(lost.data()["weekly_cups"], 4);
    EXPECT_EQ(lost.data()["lifetime_cups"], 4);

    // Four pairs against five is a lost battle, so neither the draw here nor the million cups for
    // a win further down fits the replay.
    EXPECT_TRUE(battle(b, 2, replayOf(4), "draw", 1, opp).refused("Invalid record"));
    // Calls the upload directly because battle() would expect getrecord to hand out the opponent,
    // and there is no record "0" to hand out.
    EXPECT_TRUE(uploadBattle(*server, b, 2, replayOf(4), "0", "win", 1).refused("Invalid record"));
    EXPECT_TRUE(battle(b, 2, replayOf(4), "win", 1000000, opp).refused("Invalid record"));
    // Written out by hand so that battle_user_id can name player a while the path and the token
    // belong to player b.
    Answer other = server->post("/saverecord/" + b.userId,
                                {{"replay_data", replayOf(4)},
                                 {"chall_index", "2"},
                                 {"battle_user_id", a.userId},
                                 {"battle_opponent_record_id", opp},
                                 {"battle_result", "win"},
                                 {"battle_cups", "1"}},
                                b.token);
    EXPECT_TRUE(other.refused("Invalid record"));
    // The refused uploads must leave no trace: the total is still the 4 from before.
    EXPECT_EQ(weeklyList(b).data()["me"]["weekly_cups"], 4);
}

TEST_P(Protocol, WeeklyListRanksTheTopTwentyFromFiftyCups) {
    Account owner = server->registerUser("rec_owner");
    const std::string opp = record(owner, 22, replayOf(1)).data()["record_id"];
    std::vector<Account> players;
    for (int i = 0; i < 22; ++i) {
        players.push_back(server->registerUser(fmt::format("ranked_{:02}", i)));
        // Players 1 to 21 get 55 to 155 cups in steps of 5. All totals differ, so the order is
        // fixed without any tie.
        const int cups = i == 0 ? 40 : 50 + i * 5;  // player 0 stays below 50: no rank
        earnCups(*server, players.back(), opp, cups);
    }
    Answer top = weeklyList(players[21]);
    ASSERT_TRUE(top.ok()) << top.text;
    const auto& rows = top.data()["rows"];
    // 21 players have reached 50 cups, one more than the list has room for; player 1 with 55 drops
    // off the end.
    ASSERT_EQ(rows.size(), 20u);
    for (int r = 0; r < 20; ++r) {
        // The best player was created last, so the rows run backwards through the vector: row 0 is
        // player 21 and row 19 is player 2.
        const Account& p = players[static_cast<std::size_t>(21 - r)];
        EXPECT_EQ(rows[r]["rank"], r + 1);
        EXPECT_EQ(rows[r]["user_id"], p.userId);
        EXPECT_EQ(rows[r]["username"], p.username);
        EXPECT_EQ(rows[r]["weekly_cups"], 50 + (21 - r) * 5);
        EXPECT_EQ(rows[r]["avatar_url"], "0");
    }
    EXPECT_EQ(top.data()["me"]["rank"], 1);
    EXPECT_EQ(top.data()["me"]["weekly_cups"], 155);
    // Player 2 holds the 20th place with 50 + 2 * 5 = 60.
    EXPECT_EQ(top.data()["me"]["min_top_cups"], 60);  // the 20th place

    // Below 50 cups the rank is 0, yet the player's own total is still reported.
    Answer low = weeklyList(players[0]);
    EXPECT_EQ(low.data()["me"]["rank"], 0);
    EXPECT_EQ(low.data()["me"]["weekly_cups"], 40);
    Answer last = weeklyList(players[1]);
    // The rank goes on past the rows shown: 55 cups is 21st, not unranked.
    EXPECT_EQ(last.data()["me"]["rank"], 21);
    // The owner's record was the opponent in all these battles, but that moves no cups of the
    // owner.
    EXPECT_EQ(weeklyList(owner).data()["me"]["weekly_cups"], 0);
}

TEST_P(Protocol, FinishedWeekIsSummedUpOnceAndEachAwardDeliveredOnce) {
    Account owner = server->registerUser("rec_owner");
    const std::string opp = record(owner, 22, replayOf(1)).data()["record_id"];
    // Three totals reach the 50 cups needed for a rank and the last does not, so three awards are
    // due.
    const std::vector<int> cups = {100, 80, 60, 40};
    std::vector<Account> players;
    for (std::size_t i = 0; i < cups.size(); ++i) {
        players.push_back(server->registerUser("weekly_" + std::to_string(i)));
        earnCups(*server, players[i], opp, cups[i]);
    }
    Answer before = weeklyResult(players[0]);
    ASSERT_TRUE(before.ok()) << before.text;
    EXPECT_FALSE(before.data().contains("rewards"));
    EXPECT_TRUE(before.data()["legends"].empty());
    // Noted before the clock moves, to check later that the result names the week that was played
    // and not the one then running.
    const std::string weekOfPlay = weeklyList(players[0]).data()["weekly_cups_id"];

    // A week later: the first requests after the end race to sum the week up.
    ASSERT_EQ(server->restart({"--clock-offset", "604800"}), "");
    // Guards `rewards`, which the eight threads fill together.
    std::mutex m;
    std::map<std::string, std::vector<nlohmann::json>> rewards;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // The thread number is captured by value because the loop changes `t` while the threads
        // are running.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 2; ++round) {
                // Eight threads with two rounds make 16 requests, four for each player, so the
                // same award is asked for several times at once.
                const Account& p = players[static_cast<std::size_t>((t + round) % 4)];
                // Sent before the lock is taken; under the lock the requests would go one after
                // another and there would be no race to test.
                Answer a = weeklyResult(p);
                std::lock_guard lock(m);
                // A failure here ends just this thread's lambda. The lock is released on the way
                // out, so the other threads can finish.
                ASSERT_TRUE(a.ok()) << a.text;
                EXPECT_EQ(a.data()["weekly_cups_id"], weekOfPlay);
                if (a.data().contains("rewards")) {
                    for (const auto& r : a.data()["rewards"]) rewards[p.userId].push_back(r);
                }
            }
        });
    }
    for (auto& t : threads) t.join();
    const std::vector<std::pair<int, int>> expected = {{1, 100}, {2, 50}, {3, 50}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& got = rewards[players[i].userId];
        // Two entries would mean an award paid twice, none that it got lost. A player without an
        // award gets an empty list from the lookup above, so this check must stop the test before
        // got[0] is read.
        ASSERT_EQ(got.size(), 1u) << "player " << i;
        EXPECT_EQ(got[0]["reward_rank"], expected[i].first);
        EXPECT_EQ(got[0]["reward_rubies"], expected[i].second);
    }
    // count() looks without inserting; operator[] would add an empty entry for the player.
    EXPECT_EQ(rewards.count(players[3].userId), 0u);  // 40 cups: no rank, no award

    // The award went out during the race, so the key is gone from this answer, while the legends
    // and the ranks of the week stay readable.
    Answer after = weeklyResult(players[0]);
    EXPECT_FALSE(after.data().contains("rewards"));
    const auto& legends = after.data()["legends"];
    ASSERT_EQ(legends.size(), 1u);
    EXPECT_EQ(legends[0]["user_id"], players[0].userId);
    EXPECT_EQ(legends[0]["username"], "weekly_0");
    EXPECT_EQ(legends[0]["weekly_cups"], 100);
    const auto& ranks = after.data()["weekly_ranks"];
    // The player with 40 cups is left out here too, not listed with rank 0.
    ASSERT_EQ(ranks.size(), 3u);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(ranks[r]["rank"], r + 1);
        EXPECT_EQ(ranks[r]["user_id"], players[static_cast<std::size_t>(r)].userId);
        EXPECT_EQ(ranks[r]["weekly_cups"], cups[static_cast<std::size_t>(r)]);
    }

    // The new week starts from nothing; the old one keeps its totals in the lifetime cups.
    Answer fresh = battle(players[0], 22, replayOf(3), "win", 2, opp);
    ASSERT_TRUE(fresh.ok());
    EXPECT_EQ(fresh.data()["weekly_cups"], 2);
    EXPECT_EQ(fresh.data()["lifetime_cups"], 102);
    // The 80 cups of the finished week no longer count, so this player has no rank in the new one.
    EXPECT_EQ(weeklyList(players[1]).data()["me"]["rank"], 0);

    // Three weeks after the play, past a week nobody played: no new legend, an empty previous list.
    ASSERT_EQ(server->restart({"--clock-offset", std::to_string(3 * 604800)}), "");
    Answer later = weeklyResult(players[1]);
    ASSERT_TRUE(later.ok());
    EXPECT_FALSE(later.data().contains("rewards"));
    EXPECT_EQ(later.data()["legends"].size(), 1u);
    EXPECT_TRUE(later.data()["weekly_ranks"].empty());
}

// TEST_P bodies run only for an instantiated suite, so the tests above depend on this line to be
// run at all.
TW_BOTH_STORAGES(Protocol);

}  // namespace
}  // namespace tw::test
