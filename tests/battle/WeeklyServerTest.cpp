// The weekly panels against a real twinline-server on 127.0.0.1, through the account client:
// ranked players are played in by battle uploads, the game logs in as one of them.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "WeeklyFixture.h"
#include "server/BattlePlay.h"
#include "server/LiveServer.h"
#include "state/Config.h"

namespace tw {
namespace {

using test::Account;
using test::LiveServer;

// 21 ranked players (rank r holds 220 - 5r cups, so the 20th place has 120) on one server.
struct RankedServer {
    std::unique_ptr<LiveServer> server = std::make_unique<LiveServer>("sqlite");
    std::vector<Account> players;
    std::string error;

    // A failed start or record upload is kept in `error` and ends the constructor early with
    // `players` still empty, so check `error` before indexing them. The order matters: earnCups()
    // is handed the id of a saved record, so the owner's upload has to come before the first
    // player's cups.
    RankedServer(int ranked, int firstCups, int step, const std::string& stem) {
        error = server->start();
        if (!error.empty()) return;
        Account owner = server->registerUser(stem + "_owner");
        test::Answer rec =
            server->post("/saverecord/" + owner.userId,
                         {{"replay_data", test::replayOf(1)}, {"chall_index", "22"}}, owner.token);
        if (!rec.ok()) {
            error = "no record: " + rec.text;
            return;
        }
        const std::string recordId = rec.data()["record_id"];
        for (int r = 1; r <= ranked; ++r) {
            players.push_back(server->registerUser(stem + "_r" + std::to_string(r)));
            // players[r - 1] holds rank r: with 215 and 5, the seventh entry gets 215 - 5 * 6 =
            // 185 cups and the last of 21 gets 115.
            test::earnCups(*server, players.back(), recordId, firstCups - step * (r - 1));
        }
    }
    // The port is read from the process at each call, so ask again after a restart() rather than
    // keeping an earlier address.
    std::string url() const { return "http://127.0.0.1:" + std::to_string(server->process().port()) + "/"; }
};

// Lives from SetUpTestSuite() to TearDownTestSuite(), so the tests share its accounts and cups. A
// test that changed the cups or the clock here would shift the ranks and totals the others expect;
// adding a player without cups does not.
RankedServer* g_ranked = nullptr;

struct WeeklyServer : WeeklyFixture {
    static void SetUpTestSuite() { g_ranked = new RankedServer(21, 215, 5, "weekly"); }
    static void TearDownTestSuite() {
        delete g_ranked;
        g_ranked = nullptr;
    }
    void SetUp() override {
        WeeklyFixture::SetUp();
        // A fatal failure in SetUp() makes googletest skip the test body, so no test indexes
        // `players` after a setup that broke off.
        ASSERT_TRUE(g_ranked->error.empty()) << g_ranked->error;
    }
    void login(const Account& a) {
        // -1 stands for no answer yet. The callback turns it into 0 or 1, so the wait also ends on
        // a refused login and the check after it tells the two apart.
        int ok = -1;
        am().onLogin = [&ok](bool success, const nlohmann::json&, const std::string&) { ok = success; };
        am().login(a.username, a.password);
        ASSERT_TRUE(waitFor([&] { return ok != -1; }));
        ASSERT_EQ(ok, 1);
        ASSERT_TRUE(settled());
    }
    // Opens the ranking panel; true when that sent a request.
    bool openRanking() {
        node("weekcupPanel")->setActive(true);
        // Any request in flight counts, so the answer is about the panel only when nothing was
        // pending before the call.
        return am().requestsInFlight() > 0;
    }
};

TEST_F(WeeklyServer, TheServersListWithTheOwnRowAndItsReuseForTenMinutes) {
    startProbe(g_ranked->url());
    const Account& me = g_ranked->players[6];
    login(me);
    Config::weeklyCups(185);
    // Taken before the panel opens, so the check on _lastupdate() below cannot pass with a stamp
    // left from an earlier time.
    const int before = Config::getCurrentTimeStamp();
    EXPECT_TRUE(openRanking());
    EXPECT_TRUE(visible("weeklyLoading"));
    ASSERT_TRUE(waitFor([&] { return !visible("weeklyLoading"); }));
    EXPECT_EQ(text("weeklyMyRank"), "Your rank: 7");
    EXPECT_FALSE(visible("weeklyNoRankNotice"));
    EXPECT_EQ(text("weeklyMyCups"), "185");
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(rowShown("weeklyRow", i));
        EXPECT_EQ(rowText("weeklyRow", i, "Rank"), std::to_string(i + 1));
        EXPECT_EQ(rowText("weeklyRow", i, "Name"),
                  g_ranked->players[size_t(i)].username + (i == 6 ? " (You)" : ""));
        EXPECT_EQ(rowText("weeklyRow", i, "Cups"), std::to_string(215 - 5 * i));
        // Compares two truth values: rows 0 to 2 must have the top colour and the other rows must
        // not.
        EXPECT_EQ(nameColor("weeklyRow", i) == row("weeklyRow", i).topColor, i < 3);
    }
    // The cups in the last of the 20 rows, 215 - 5 * 19. The later visits are measured against
    // this threshold.
    EXPECT_EQ(WeeklyCupsUI::_min_top_cups(), 120);
    EXPECT_GE(WeeklyCupsUI::_lastupdate(), before);
    EXPECT_NE(WeeklyCupsUI::_dataString().find(me.userId), std::string::npos);
    ASSERT_EQ(send({{"cmd", "screenshot"}, {"path", (dataDir / "weekly_wide.png").string()}})["ok"], true);

    // Later visits: the stored list while it is young and the player cannot reach the top list.
    struct Case {
        // Reuse needs fewer than 120 cups and a list younger than ten minutes. 40 cups at 300 s
        // meets both; exactly 120 cups already asks while 119 does not; 601 s is too old even for
        // 40 cups, while 590 s is still young enough.
        int cups, age;
        bool asks;
    } cases[] = {{40, 300, false}, {150, 300, true}, {40, 601, true}, {120, 300, true}, {119, 590, false}};
    for (auto c : cases) {
        SCOPED_TRACE(std::to_string(c.cups) + " cups, " + std::to_string(c.age) + " s");
        ASSERT_TRUE(settled());
        const int now = Config::getCurrentTimeStamp();
        // Back-dating the stored stamp replaces waiting. It is redone in every round because each
        // display renews the stamp.
        storeSet("weeklycup_last_update", now - c.age);
        Config::weeklyCups(c.cups);
        revisit();
        EXPECT_EQ(openRanking(), c.asks);
        if (!c.asks) {
            EXPECT_FALSE(visible("weeklyLoading")) << "shown at once";
        }
        ASSERT_TRUE(waitFor([&] { return !visible("weeklyLoading"); }));
        // The rank stays 7 for 40 as well as 150 cups: the loop changes the client's own number,
        // not the battles uploaded to the server.
        EXPECT_EQ(text("weeklyMyRank"), "Your rank: 7");
        EXPECT_EQ(rowText("weeklyRow", 6, "Name"), me.username + " (You)");
        EXPECT_GE(WeeklyCupsUI::_lastupdate(), now) << "every display takes the time";
    }

    // The stored list outlives the run (here on a tall screen).
    ASSERT_TRUE(settled());
    startProbe(g_ranked->url(), 720, 1280);
    ASSERT_TRUE(settled());
    storeSet("weeklycup_last_update", Config::getCurrentTimeStamp() - 300);
    // 40 is below 120 and 300 s is below ten minutes, so both conditions for reuse hold again
    // after the new start.
    Config::weeklyCups(40);
    EXPECT_FALSE(openRanking());
    EXPECT_FALSE(visible("weeklyLoading"));
    EXPECT_EQ(rowText("weeklyRow", 19, "Cups"), "120");
    advance(1);
    ASSERT_EQ(send({{"cmd", "screenshot"}, {"path", (dataDir / "weekly_tall.png").string()}})["ok"], true);
}

TEST_F(WeeklyServer, APlayerWithoutCupsHasNoRankButSeesTheTopList) {
    startProbe(g_ranked->url());
    Account fresh = g_ranked->server->registerUser("weekly_nocups");
    ASSERT_FALSE(fresh.userId.empty());
    login(fresh);
    Config::weeklyCups(0);
    EXPECT_TRUE(openRanking());
    ASSERT_TRUE(waitFor([&] { return !visible("weeklyLoading"); }));
    EXPECT_EQ(text("weeklyMyRank"), "No rank");
    EXPECT_TRUE(visible("weeklyNoRankNotice"));
    EXPECT_EQ(text("weeklyMyCups"), "0");
    // This player is not in the list, so the first name appears without the " (You)" suffix.
    EXPECT_EQ(rowText("weeklyRow", 0, "Name"), g_ranked->players[0].username);
    EXPECT_EQ(rowText("weeklyRow", 0, "Rank"), "1");
}

TEST_F(WeeklyServer, TheLobbysButtonOpensTheRankingAndTheBackKeyClosesIt) {
    nlohmann::json a = send({{"cmd", "start"},
                             {"dataDir", dataDir.string()},
                             {"scene", "Battle"},
                             {"seed", 7},
                             {"server", g_ranked->url()},
                             {"online", true}});
    ASSERT_EQ(a["ok"], true) << a;
    advance(1);
    ASSERT_TRUE(settled());
    login(g_ranked->players[2]);
    // Matches what the third player earned: 215 - 5 * 2.
    Config::weeklyCups(205);
    ASSERT_EQ(send({{"cmd", "click"}, {"handler", "ClickShowWeeklyCupsPanel"}})["ok"], true);
    EXPECT_TRUE(visible("weekcupPanel"));
    ASSERT_TRUE(waitFor([&] { return !visible("weeklyLoading"); }));
    EXPECT_EQ(text("weeklyMyRank"), "Your rank: 3");
    EXPECT_EQ(rowText("weeklyRow", 2, "Name"), g_ranked->players[2].username + " (You)");
    EXPECT_TRUE(rowShown("weeklyRow", 19));
    advance(1);
    ASSERT_EQ(send({{"cmd", "screenshot"}, {"path", (dataDir / "lobby_weekly.png").string()}})["ok"], true);
    back();
    EXPECT_FALSE(visible("weekcupPanel"));
    EXPECT_EQ(scene(), "Battle");
}

TEST_F(WeeklyServer, AfterTheWeekEndsTheLegendsAndThePreviousTopListComeFromTheWeeklyResult) {
    // Has its own server because the clock is moved below, which would end the week for the shared
    // one too. Its players hold 60, 55 and 50 cups.
    RankedServer week(3, 60, 5, "weekend");
    ASSERT_TRUE(week.error.empty()) << week.error;
    // 604800 s is seven days, so the week in which the cups were earned is over whatever day the
    // test runs. An empty text from restart() means success, and the accounts must outlive it,
    // since one logs in next.
    ASSERT_TRUE(week.server->restart({"--clock-offset", "604800"}).empty());
    startProbe(week.url());
    login(week.players[1]);
    int fresh = -1;
    am().onGetBattleResult = [&fresh](bool needUpdate, const std::string&) { fresh = needUpdate; };
    am().sendBattleWeeklyCupsResultRequest();
    ASSERT_TRUE(waitFor([&] { return fresh != -1; }));
    EXPECT_EQ(fresh, 1);
    revisit();  // the lobby's next visit
    show("legendaryPanel");
    EXPECT_EQ(rowText("legendRow", 0, "Rank"), "#1");
    EXPECT_EQ(rowText("legendRow", 0, "Name"), week.players[0].username);
    EXPECT_EQ(rowText("legendRow", 0, "Cups"), "60");
    EXPECT_EQ(nameColor("legendRow", 0), row("legendRow", 0).topColor);
    EXPECT_FALSE(rowShown("legendRow", 1)) << "one week summed up: one legend";
    show("previousTopCupsPanel");
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rowText("previousRow", i, "Rank"), std::to_string(i + 1));
        EXPECT_EQ(rowText("previousRow", i, "Name"),
                  week.players[size_t(i)].username + (i == 1 ? " (You)" : ""));
        EXPECT_EQ(rowText("previousRow", i, "Cups"), std::to_string(60 - 5 * i));
    }
    EXPECT_FALSE(rowShown("previousRow", 3));
    // The new week has no cups yet.
    Config::weeklyCups(0);
    EXPECT_TRUE(openRanking());
    ASSERT_TRUE(waitFor([&] { return !visible("weeklyLoading"); }));
    // The account that came second last week has no rank now, so last week's cups must not count
    // towards the new list.
    EXPECT_EQ(text("weeklyMyRank"), "No rank");
    EXPECT_FALSE(rowShown("weeklyRow", 0));
}

}  // namespace
}  // namespace tw
