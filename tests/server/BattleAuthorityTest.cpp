// Battles are decided by the server: a ticket from getrecord, cups from the opponent's replay.
#include <gtest/gtest.h>

#include "server/BattlePlay.h"
#include "server/ServerFixture.h"

namespace tw::test {
namespace {

const std::string kUnknownBattle = "This battle is unknown to the server";

class BattleAuthority : public ServerFixture {
protected:
    std::string record(const Account& a, int board, const std::string& replay) {
        Answer saved =
            server->post("/saverecord/" + a.userId,
                         {{"replay_data", replay}, {"chall_index", std::to_string(board)}}, a.token);
        EXPECT_TRUE(saved.ok()) << saved.text;
        return saved.ok() ? saved.data()["record_id"].get<std::string>() : "";
    }
    int64_t weeklyCups(const Account& a) {
        return server->post("/getweeklycups/0/" + a.userId, {}, a.token).data()["me"]["weekly_cups"];
    }
};

TEST_P(BattleAuthority, BattlesTheServerNeverStartedCountNothing) {
    Account owner = server->registerUser("owner_one");
    Account cheat = server->registerUser("cheater_1");
    const std::string opp = record(owner, 1, replayOf(2));
    const std::string own = record(cheat, 1, replayOf(3));
    // Made-up opponents, the player's own record, an opponent that was never offered.
    for (int i = 0; i < 20; ++i) {
        const std::string made = std::to_string(1000 + i);
        EXPECT_TRUE(
            uploadBattle(*server, cheat, 1, replayOf(4, i), made, "win", 10000).refused(kUnknownBattle));
    }
    EXPECT_TRUE(uploadBattle(*server, cheat, 1, replayOf(5), own, "win", 10000).refused(kUnknownBattle));
    EXPECT_TRUE(uploadBattle(*server, cheat, 1, replayOf(5), opp, "win", 10000).refused(kUnknownBattle));
    // Offered on board 1, played as board 9.
    ASSERT_TRUE(ticketFor(*server, cheat, opp));
    EXPECT_TRUE(uploadBattle(*server, cheat, 9, replayOf(5), opp, "win", 10000).refused(kUnknownBattle));
    EXPECT_EQ(weeklyCups(cheat), 0);
    // The ticket is still good for the battle it was given for.
    Answer fair = uploadBattle(*server, cheat, 1, replayOf(5), opp, "win", 10000);
    ASSERT_TRUE(fair.ok()) << fair.text;
    EXPECT_EQ(fair.data()["weekly_cups"], 3);
    EXPECT_EQ(fair.data()["lifetime_cups"], 3);
}

TEST_P(BattleAuthority, CupsComeFromTheOpponentsScoreWhenTheRecordEnded) {
    // The opponent: ten pairs, one every 1.5 s, then the end at 16 s.
    Account owner = server->registerUser("owner_two");
    const std::string opp = record(owner, 5, replayOf(10));
    struct Case {
        const char* what;
        std::string replay;
        int cups;  // the server's figure, whatever the game sends
        const char* result;
    };
    const std::vector<Case> cases = {
        {"won by 4 at the end", replayOf(14), 4, "win"},
        {"a tie", replayOf(10), 0, "win"},
        {"lost", "0.0,0,5|3.0,1,5|6.0,2,5|9.0,3,5|20.0,END,END", -2, "lose"},
        // Emptied early: meets the opponent's 3 pairs of 5.0 s, not its final 10.
        {"ended early", "0.0,0,5|0.8,1,5|1.6,2,5|2.4,3,5|3.2,4,5|4.0,5,5|4.8,6,5|5.0,END,END", 3, "win"},
    };
    int64_t total = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        Account p = server->registerUser("fighter_" + std::to_string(i));
        ASSERT_TRUE(ticketFor(*server, p, opp)) << c.what;
        // The game's own claim is logged and ignored.
        Answer a = uploadBattle(*server, p, 5, c.replay, opp, c.cups < 0 ? "win" : "lose", 10000);
        ASSERT_TRUE(a.ok()) << c.what << ": " << a.text;
        EXPECT_EQ(a.data()["weekly_cups"], c.cups) << c.what;
        EXPECT_EQ(a.data()["lifetime_cups"], c.cups) << c.what;
        EXPECT_EQ(weeklyCups(p), c.cups) << c.what;
        total += c.cups;
    }
    EXPECT_EQ(total, 4 + 0 - 2 + 3);
    EXPECT_NE(server->process().stderrText().find("the server counts"), std::string::npos);
}

TEST_P(BattleAuthority, ATicketOpensOneBattleAndARetryChangesNothing) {
    Account owner = server->registerUser("owner_three");
    Account p = server->registerUser("retrying_1");
    const std::string opp = record(owner, 2, replayOf(3));
    ASSERT_TRUE(ticketFor(*server, p, opp));
    Answer first = uploadBattle(*server, p, 2, replayOf(8), opp, "win", 5);
    ASSERT_TRUE(first.ok()) << first.text;
    EXPECT_EQ(first.data()["weekly_cups"], 5);
    // The same upload again (a retry): the same record, the same totals.
    for (int i = 0; i < 3; ++i) {
        Answer again = uploadBattle(*server, p, 2, replayOf(8), opp, "win", 5);
        ASSERT_TRUE(again.ok()) << again.text;
        EXPECT_EQ(again.data()["record_id"], first.data()["record_id"]);
        EXPECT_EQ(again.data()["weekly_cups"], 5);
        EXPECT_EQ(again.data()["lifetime_cups"], 5);
    }
    // Another battle on the spent ticket: refused.
    EXPECT_TRUE(uploadBattle(*server, p, 2, replayOf(9), opp, "win", 6).refused(kUnknownBattle));
    // A new offer of the same record opens one more.
    ASSERT_TRUE(ticketFor(*server, p, opp));
    Answer second = uploadBattle(*server, p, 2, replayOf(9), opp, "win", 6);
    ASSERT_TRUE(second.ok()) << second.text;
    EXPECT_EQ(second.data()["weekly_cups"], 11);
    EXPECT_EQ(weeklyCups(p), 11);
}

TEST_P(BattleAuthority, TicketsExpire) {
    Account owner = server->registerUser("owner_four");
    Account p = server->registerUser("sleepy_one");
    const std::string opp = record(owner, 3, replayOf(3));
    ASSERT_TRUE(ticketFor(*server, p, opp));
    // A day and a bit later (the session is still good: used within its 30 days).
    ASSERT_EQ(server->restart({"--clock-offset", std::to_string(86400 + 60)}), "");
    EXPECT_TRUE(uploadBattle(*server, p, 3, replayOf(6), opp).refused(kUnknownBattle));
}

TW_BOTH_STORAGES(BattleAuthority);

}  // namespace
}  // namespace tw::test
