// Two players against one real twinline-server, through the game's own screens: A's challenge
// records are uploaded; B is matched with them from the title, the result panel and the lobby
// and wins, ties and loses; an upload fails while the server is down; A beats one of B's
// records; then the week ends (the server's clock moves on) and the lobby pays its award once
// and lists the legend and the previous week's top list.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <tuple>

#include "TwoPlayersFixture.h"
#include "battle/BattleList.h"

namespace tw {
namespace {

constexpr int kWeek = 7 * 86400;
constexpr int kAPairs = 4;

std::string signedCups(int cups) { return (cups >= 0 ? "+" : "") + std::to_string(cups); }

struct TwoPlayersTest : TwoPlayersFixture {
    // The weekly list as the server sends it to the logged-in player.
    nlohmann::json weeklyList() {
        std::optional<std::string> got;
        am().onGetWeeklyList = [&got](const std::string& json) { got = json; };
        am().sendWeeklyCupsRequest();
        EXPECT_TRUE(waitFor([&got] { return got.has_value(); }));
        am().onGetWeeklyList = nullptr;
        return nlohmann::json::parse(got.value_or("{}"), nullptr, false);
    }
    // B's battle in the loaded play scene against a record of A: the verdict and cups on the
    // device and on the result panel, its rubies, the upload's answer taken.
    void battleAgainstA(int pairs, const char* verdict, int cups, const std::string& aId) {
        SCOPED_TRACE(std::string("battle to ") + verdict + " by " + std::to_string(pairs));
        EXPECT_EQ(am()._opponent.user_id, aId) << "A's records are the only ones";
        const int rubies = Config::getRuby();
        const int battles = Config::numOfBattle();
        nlohmann::json b = playBattle(pairs);
        dealOf[b.value("record", "")] = b["deal"];
        EXPECT_FALSE(b.value("dealSeed", "").empty()) << "every offer comes with the seed of its deal";
        EXPECT_EQ(b["verdict"], verdict) << b;
        EXPECT_EQ(b["cups"], cups) << b;
        EXPECT_EQ(b["opponentScore"], kAPairs) << "A's record as replayed to its end";
        const nlohmann::json& end = b["end"];
        EXPECT_EQ(end["verdict"], verdict);
        EXPECT_EQ(end["dollars"], nlohmann::json({std::to_string(pairs), std::to_string(kAPairs)}));
        EXPECT_EQ(end["names"], nlohmann::json({"player_b", "player_a"}));
        EXPECT_EQ(end["cups"]["text"], signedCups(cups));
        const std::string rubyText = end["ruby"].value("text", "");
        if (std::string(verdict) == "win") {
            EXPECT_TRUE(rubyText == "+1" || rubyText == "+2") << rubyText;
        } else {
            EXPECT_EQ(rubyText, "+0");
        }
        EXPECT_EQ(Config::getRuby() - rubies, std::stoi(rubyText));
        EXPECT_EQ(Config::numOfBattle(), battles + 1);
        ASSERT_TRUE(waitForAnswers());
        EXPECT_EQ(Config::weeklyTmpCupsToSubmit(), 0) << "the answer carries the weekly cups";
        serverCups += cups;
        EXPECT_EQ(Config::weeklyCups(), serverCups) << "the server decided the same cups";
    }

    int serverCups = 0;
    // B's battle records and the boards they were played on.
    std::map<std::string, nlohmann::json> dealOf;
};

TEST_F(TwoPlayersTest, BattlesBetweenTwoPlayersCountOnTheServerAndTheWeekIsPaidOnce) {
    ASSERT_NO_FATAL_FAILURE(startServer());

    // ---- A plays two challenge boards; both records reach the server.
    ASSERT_NO_FATAL_FAILURE(startRun("a"));
    ASSERT_NO_FATAL_FAILURE(registerThroughPanel("player_a"));
    const std::string aId = am().getUserID();
    std::vector<std::string> aRecords;
    for (int board : {1, 2}) aRecords.push_back(playChallengeToTimeOut(board, kAPairs));

    // ---- B, matched from the title, then again and again from the result panel: a win, a tie
    // and a loss against A's records.
    ASSERT_NO_FATAL_FAILURE(startRun("b"));
    ASSERT_NO_FATAL_FAILURE(registerThroughPanel("player_b"));
    ASSERT_TRUE(matchFromTitle()) << state()["matching"];
    EXPECT_NE(std::find(aRecords.begin(), aRecords.end(), am()._opponent.replay_data), aRecords.end())
        << "B meets one of A's records as A's game wrote it";
    EXPECT_EQ(am()._opponent.username, "player_a");
    ASSERT_NO_FATAL_FAILURE(battleAgainstA(kAPairs + 2, "win", 2, aId));
    ASSERT_TRUE(matchFromResult());
    ASSERT_NO_FATAL_FAILURE(battleAgainstA(kAPairs, "win", 0, aId));
    ASSERT_TRUE(matchFromResult());
    ASSERT_NO_FATAL_FAILURE(battleAgainstA(kAPairs - 2, "lose", -2, aId));
    EXPECT_EQ(Config::numOfWin(), 2);
    EXPECT_EQ(Config::numOfLose(), 1);
    EXPECT_EQ(Config::lifetimeCups(), 0) << "a lifetime total back at 0 is taken too";
    nlohmann::json list = weeklyList();
    ASSERT_TRUE(list.is_object());
    EXPECT_EQ(list["data"]["me"]["weekly_cups"], serverCups);
    EXPECT_EQ(list["data"]["me"]["rank"], 0) << "no cups, no rank";

    // ---- The server is down while B's next battle ends: the battle is kept, its cups pending.
    ASSERT_TRUE(matchFromResult());
    stopServer();
    nlohmann::json lost = playBattle(kAPairs + 3);
    dealOf[lost.value("record", "")] = lost["deal"];
    EXPECT_EQ(lost["verdict"], "win");
    EXPECT_EQ(lost["cups"], 3);
    EXPECT_EQ(lost["end"]["cups"]["text"], "+3") << "the panel shows the battle's cups all the same";
    ASSERT_TRUE(waitForAnswers());
    EXPECT_EQ(Config::weeklyTmpCupsToSubmit(), 3) << "pending until the server answers that battle";
    EXPECT_EQ(state()["recorder"]["keptUploads"], 1) << "kept in the store to be sent again";
    EXPECT_EQ(Config::weeklyCups(), serverCups);
    EXPECT_EQ(Config::numOfWin(), 3) << "counted on the device before the upload";

    // Back in the lobby while the server is down: the lost battle is in the history.
    click("battleEndBackBtn");
    advance(2);  // the lobby's first frames: its controllers start
    ASSERT_EQ(scene(), "Battle");
    EXPECT_EQ(state()["lobby"]["rows"][0]["cups"]["text"], "+3");

    // Back up on the same data, matched from the lobby's battle button: the kept battle goes
    // again as the next one starts and counts once; then the next one counts.
    ASSERT_NO_FATAL_FAILURE(startServer());
    click("btnBattle");
    ASSERT_TRUE(waitFor([this] { return freshBattle(); })) << state()["matching"];
    ASSERT_TRUE(waitFor([this] { return state()["recorder"].value("keptUploads", 1) == 0; }))
        << "the kept battle was answered";
    serverCups += 3;
    EXPECT_EQ(Config::weeklyCups(), serverCups) << "the kept battle counted";
    ASSERT_NO_FATAL_FAILURE(battleAgainstA(kAPairs + 1, "win", 1, aId));
    EXPECT_EQ(Config::lifetimeCups(), serverCups);

    // The history, newest first: the ten-entry list of the device and the lobby's rows.
    struct Entry {
        bool isWin;
        int cups;
    };
    const std::vector<Entry> history = {{true, 1}, {true, 3}, {false, -2}, {true, 0}, {true, 2}};
    for (size_t i = 0; i < history.size(); ++i) {
        auto item = BattleList::getBattle(int(i));
        ASSERT_TRUE(item) << i;
        EXPECT_EQ(item->user_id, aId) << i;
        EXPECT_EQ(item->username, "player_a") << i;
        EXPECT_EQ(item->isWin, history[i].isWin) << i;
        EXPECT_EQ(item->rewardCups, history[i].cups) << i;
    }
    EXPECT_FALSE(BattleList::getBattle(int(history.size())));
    EXPECT_EQ(Config::numOfWin(), 4);
    EXPECT_EQ(Config::numOfLose(), 1);
    EXPECT_EQ(Config::numOfBattle(), 5);
    click("battleEndBackBtn");
    advance(2);  // the lobby's first frames: its controllers start
    ASSERT_EQ(scene(), "Battle");
    const nlohmann::json lobby = state()["lobby"];
    EXPECT_EQ(lobby["cups"], std::to_string(serverCups));
    EXPECT_FALSE(lobby["intro"]);
    ASSERT_EQ(lobby["rows"].size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        const nlohmann::json& row = lobby["rows"][i];
        EXPECT_EQ(row["visible"], i < history.size()) << i;
        if (i >= history.size()) continue;
        EXPECT_EQ(row["username"], "player_a") << i;
        EXPECT_EQ(row["cups"]["text"], signedCups(history[i].cups)) << i;
        EXPECT_EQ(row["status"]["text"], history[i].isWin ? "YOU WON!" : "YOU LOST!") << i;
    }

    // The weekly ranking panel: B first, alone, marked as the player.
    click("btnWeeklyCups");
    ASSERT_TRUE(waitFor([this] { return visible("weeklyRow0"); }));
    EXPECT_EQ(text("weeklyRow0Name"), "player_b (You)");
    EXPECT_EQ(text("weeklyRow0Cups"), std::to_string(serverCups));
    EXPECT_EQ(text("weeklyMyCups"), std::to_string(serverCups));
    EXPECT_FALSE(visible("weeklyRow1"));
    back();
    list = weeklyList();
    EXPECT_EQ(list["data"]["me"]["rank"], 1);
    const std::string bId = am().getUserID();
    const int bCups = serverCups;
    EXPECT_FALSE(state()["lobby"].value("awardsPaid", 1)) << "no week has ended yet";

    // ---- A, back in the game, meets one of B's battle records (at most 7 pairs) and beats it
    // by 5 or more: A tops the week, above B's 4.
    ASSERT_NO_FATAL_FAILURE(startRun("a"));
    ASSERT_TRUE(AccountManager::isLogined()) << "the account stays on the device";
    ASSERT_TRUE(matchFromTitle()) << state()["matching"];
    EXPECT_EQ(am()._opponent.user_id, bId);
    nlohmann::json aWin = playBattle(kAPairs + 8);
    EXPECT_EQ(aWin["verdict"], "win");
    // The same deal for both players: A's board is the one B's battle was played on, cell for cell.
    ASSERT_TRUE(dealOf.count(am()._opponent.replay_data)) << "A meets one of B's battle records";
    EXPECT_EQ(aWin["deal"], dealOf[am()._opponent.replay_data]);
    const int aCups = aWin.value("cups", 0);
    EXPECT_GT(aCups, bCups) << aWin;
    ASSERT_TRUE(waitForAnswers());
    EXPECT_EQ(Config::weeklyCups(), aCups);
    EXPECT_EQ(weeklyList()["data"]["me"]["rank"], 1);

    // ---- A week later, B opens the game again and goes to the lobby: the week is summed up
    // and its award paid, once.
    ASSERT_NO_FATAL_FAILURE(startServer({"--clock-offset", std::to_string(kWeek)}));
    ASSERT_NO_FATAL_FAILURE(startRun("b"));
    storeSet("last_send_battle", 0);  // the client's own 1000 s spacing is not what is tried here
    const int rubies = Config::getRuby();
    click("btnBattle");
    click("battleLobbyBtn");
    ASSERT_EQ(scene(), "Battle");
    ASSERT_TRUE(waitFor([this] { return state()["lobby"].value("awardsPaid", 0) == 1; }));
    EXPECT_EQ(Config::getRuby() - rubies, 50) << "the 2nd place of the default table";
    const nlohmann::json paidLobby = state()["lobby"];
    const std::string weekPlayed = list["data"]["weekly_cups_id"];
    EXPECT_EQ(paidLobby["award"]["rubies"], "50");
    EXPECT_EQ(paidLobby["award"]["rank"], "2nd");
    EXPECT_EQ(paidLobby["award"]["week"], "[" + weekPlayed + "]");
    EXPECT_TRUE(contains(paidLobby["openPanels"], "rewardValuePanel")) << paidLobby;
    EXPECT_EQ(paidLobby["rubies"], std::to_string(Config::getRuby()));

    // The answer the lobby was paid from, kept whole by the client.
    const nlohmann::json paid = nlohmann::json::parse(AccountManager::lastWeeklyCupsInfo(), nullptr, false);
    const nlohmann::json& data = paid["data"];
    ASSERT_TRUE(data.contains("rewards")) << paid;
    ASSERT_EQ(data["rewards"].size(), 1u);
    EXPECT_EQ(data["rewards"][0]["reward_rank"], 2);
    EXPECT_EQ(data["rewards"][0]["reward_rubies"], 50);
    EXPECT_EQ(data["weekly_cups_id"], weekPlayed);
    ASSERT_EQ(data["legends"].size(), 1u);
    EXPECT_EQ(data["legends"][0]["user_id"], aId);
    EXPECT_EQ(data["legends"][0]["username"], "player_a");
    EXPECT_EQ(data["legends"][0]["weekly_cups"], aCups);
    ASSERT_EQ(data["weekly_ranks"].size(), 2u);
    const std::vector<std::tuple<std::string, std::string, int>> top = {{aId, "player_a", aCups},
                                                                        {bId, "player_b", bCups}};
    for (size_t i = 0; i < top.size(); ++i) {
        EXPECT_EQ(data["weekly_ranks"][i]["rank"], i + 1);
        EXPECT_EQ(data["weekly_ranks"][i]["user_id"], std::get<0>(top[i]));
        EXPECT_EQ(data["weekly_ranks"][i]["username"], std::get<1>(top[i]));
        EXPECT_EQ(data["weekly_ranks"][i]["weekly_cups"], std::get<2>(top[i]));
        EXPECT_EQ(data["weekly_ranks"][i]["avatar_url"], "0");
    }

    // The lobby's lists of that answer: the legend, the previous week's top list, own awards.
    click("rewardValueCloseBtn");
    click("btnLegends");
    EXPECT_EQ(text("legendRow0Name"), "player_a");
    back();
    click("btnPreviousTop");
    EXPECT_EQ(text("previousRow0Name"), "player_a");
    EXPECT_EQ(text("previousRow1Name"), "player_b (You)");
    EXPECT_EQ(text("previousRow1Cups"), std::to_string(bCups));
    back();
    click("btnMyCups");
    EXPECT_EQ(text("myCupsBand1"), "1") << "one award for ranks 2 to 3";
    back();

    // The lobby again with a fresh request: the server sends the award no more, nothing is paid.
    storeSet("last_send_battle", 0);
    ASSERT_EQ(send({{"cmd", "load"}, {"scene", "Battle"}})["ok"], true);
    ASSERT_TRUE(waitForAnswers());
    advance(1);
    const nlohmann::json again = nlohmann::json::parse(AccountManager::lastWeeklyCupsInfo(), nullptr, false);
    EXPECT_FALSE(again["data"].contains("rewards")) << "a reward is in one answer only";
    EXPECT_EQ(again["data"]["legends"], data["legends"]);
    EXPECT_EQ(again["data"]["weekly_ranks"], data["weekly_ranks"]);
    EXPECT_EQ(state()["lobby"]["awardsPaid"], 0);
    // And within 1000 s the stored answer, which pays nothing either.
    ASSERT_EQ(send({{"cmd", "load"}, {"scene", "Battle"}})["ok"], true);
    advance(1);
    EXPECT_EQ(state()["lobby"]["awardsPaid"], 0);
    EXPECT_EQ(Config::getRuby() - rubies, 50);

    // The new week starts from nothing on the server.
    list = weeklyList();
    EXPECT_EQ(list["data"]["me"]["weekly_cups"], 0);
    EXPECT_EQ(list["data"]["me"]["rank"], 0);
    EXPECT_NE(list["data"]["weekly_cups_id"], data["weekly_cups_id"]);
}

}  // namespace
}  // namespace tw
