// Two players against one real twinline-server, through the game's own screens: A's challenge
// records are uploaded; B is matched with them from the title and the result panel and wins,
// ties and loses; an upload fails while the server is down; A beats one of B's records; then
// the week ends (the server's clock moves on) and its result is paid once.
#include <gtest/gtest.h>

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
    // The weekly result, fresh from the server (the client's 1000 s spacing is lifted first when
    // `fresh`), or whatever the client hands back without sending.
    struct Result {
        bool needUpdate = false;
        nlohmann::json answer;
    };
    std::optional<Result> weeklyResult(bool fresh) {
        if (fresh) storeSet("last_send_battle", 0);
        std::optional<Result> got;
        am().onGetBattleResult = [&got](bool needUpdate, const std::string& json) {
            got = Result{needUpdate, nlohmann::json::parse(json, nullptr, false)};
        };
        am().sendBattleWeeklyCupsResultRequest();
        if (fresh) {
            EXPECT_TRUE(waitFor([&got] { return got.has_value(); }));
        }
        am().onGetBattleResult = nullptr;
        return got;
    }
    // B's battle in the loaded play scene against a record of A: the verdict and cups on the
    // device and on the result panel, its rubies, the upload's answer taken.
    void battleAgainstA(int pairs, const char* verdict, int cups, const std::string& aId) {
        SCOPED_TRACE(std::string("battle to ") + verdict + " by " + std::to_string(pairs));
        EXPECT_EQ(am()._opponent.user_id, aId) << "A's records are the only ones";
        const int rubies = Config::getRuby();
        const int battles = Config::numOfBattle();
        nlohmann::json b = playBattle(pairs);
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

    // ---- The server is down while B's next battle ends: its cups stay pending.
    ASSERT_TRUE(matchFromResult());
    stopServer();
    nlohmann::json lost = playBattle(kAPairs + 3);
    EXPECT_EQ(lost["verdict"], "win");
    EXPECT_EQ(lost["cups"], 3);
    EXPECT_EQ(lost["end"]["cups"]["text"], "+3") << "the panel shows the battle's cups all the same";
    ASSERT_TRUE(waitForAnswers());
    EXPECT_EQ(Config::weeklyTmpCupsToSubmit(), 3) << "pending until an answer carries the weekly cups";
    EXPECT_EQ(Config::weeklyCups(), serverCups);
    EXPECT_EQ(Config::numOfWin(), 3) << "counted on the device before the upload";

    // Back up on the same data: the next battle sends its cups with the pending ones; the
    // server counts only the battle it was told of.
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_TRUE(matchFromResult());
    ASSERT_NO_FATAL_FAILURE(battleAgainstA(kAPairs + 1, "win", 1, aId));
    EXPECT_EQ(Config::lifetimeCups(), serverCups);

    // The history, newest first: the ten-entry list of the device.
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
    list = weeklyList();
    EXPECT_EQ(list["data"]["me"]["weekly_cups"], serverCups);
    EXPECT_EQ(list["data"]["me"]["rank"], 1);
    ASSERT_EQ(list["data"]["rows"].size(), 1u);
    EXPECT_EQ(list["data"]["rows"][0]["user_id"], am().getUserID());
    EXPECT_EQ(list["data"]["rows"][0]["username"], "player_b");
    EXPECT_EQ(list["data"]["rows"][0]["weekly_cups"], serverCups);
    const std::string bId = am().getUserID();
    const int bCups = serverCups;
    std::optional<Result> before = weeklyResult(true);
    ASSERT_TRUE(before);
    EXPECT_FALSE(before->answer["data"].contains("rewards")) << "no week has ended yet";
    click("battleEndBackBtn");
    EXPECT_EQ(scene(), "Battle");

    // ---- A, back in the game, meets one of B's battle records and beats it by 2 or more:
    // A tops the week.
    ASSERT_NO_FATAL_FAILURE(startRun("a"));
    ASSERT_TRUE(AccountManager::isLogined()) << "the account stays on the device";
    ASSERT_TRUE(matchFromTitle()) << state()["matching"];
    EXPECT_EQ(am()._opponent.user_id, bId);
    nlohmann::json aWin = playBattle(kAPairs + 4);
    EXPECT_EQ(aWin["verdict"], "win");
    const int aCups = aWin.value("cups", 0);
    EXPECT_GE(aCups, 2) << aWin;
    ASSERT_TRUE(waitForAnswers());
    EXPECT_EQ(Config::weeklyCups(), aCups);
    EXPECT_EQ(weeklyList()["data"]["me"]["rank"], 1);

    // ---- A week later, B opens the game again: the week is summed up and paid once.
    ASSERT_NO_FATAL_FAILURE(startServer({"--clock-offset", std::to_string(kWeek)}));
    ASSERT_NO_FATAL_FAILURE(startRun("b"));
    std::optional<Result> paid = weeklyResult(true);
    ASSERT_TRUE(paid);
    EXPECT_TRUE(paid->needUpdate);
    const nlohmann::json& data = paid->answer["data"];
    ASSERT_TRUE(data.contains("rewards")) << paid->answer;
    ASSERT_EQ(data["rewards"].size(), 1u);
    EXPECT_EQ(data["rewards"][0]["reward_rank"], 2);
    EXPECT_EQ(data["rewards"][0]["reward_rubies"], 50) << "the 2nd place of the default table";
    EXPECT_EQ(data["weekly_cups_id"], list["data"]["weekly_cups_id"]) << "the week that was played";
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
    EXPECT_EQ(nlohmann::json::parse(AccountManager::lastWeeklyCupsInfo()), paid->answer) << "kept whole";

    std::optional<Result> again = weeklyResult(true);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->needUpdate);
    EXPECT_FALSE(again->answer["data"].contains("rewards")) << "a reward is in one answer only";
    EXPECT_EQ(again->answer["data"]["legends"], data["legends"]);
    EXPECT_EQ(again->answer["data"]["weekly_ranks"], data["weekly_ranks"]);
    std::optional<Result> cached = weeklyResult(false);
    ASSERT_TRUE(cached) << "within 1000 s the stored answer comes back";
    EXPECT_FALSE(cached->needUpdate);

    // The new week starts from nothing on the server.
    list = weeklyList();
    EXPECT_EQ(list["data"]["me"]["weekly_cups"], 0);
    EXPECT_EQ(list["data"]["me"]["rank"], 0);
    EXPECT_NE(list["data"]["weekly_cups_id"], data["weekly_cups_id"]);
}

}  // namespace
}  // namespace tw
