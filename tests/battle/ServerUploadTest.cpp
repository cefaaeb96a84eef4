// A battle against a real twinline-server on 127.0.0.1: matched through the account client,
// played on the real board, its record uploaded and the server's cup totals taken.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <future>

#include "net/LazyLocalServer.h"
#include "BattleFixture.h"
#include "battle/BattleList.h"
#include "platform/server/LocalServer.h"

namespace tw {
namespace {

test::LazyLocalServer* g_server = test::LazyLocalServer::add("tw_battle_server_", 3);  // opponents to be matched with

struct ServerUploadTest : BattleFixture {
    // Frames of no game time until cond holds; answers come in real time.
    bool waitFor(const std::function<bool()>& cond) { return waitUntil(cond, 15, false, 10); }
};

TEST_F(ServerUploadTest, AMatchedBattleIsUploadedAndItsCupsComeBack) {
    const std::string url = g_server->url();
    ASSERT_FALSE(url.empty()) << "no twinline-server";
    nlohmann::json a = send({{"cmd", "start"},
                             {"dataDir", dataDir.string()},
                             {"scene", "Title"},
                             {"server", url},
                             {"online", true}});
    ASSERT_EQ(a["ok"], true) << a;
    advance(1);
    AccountManager& am = *AccountManager::instance;
    int registered = -1, matched = -1;
    am.onRegister = [&](bool ok, const nlohmann::json&, const std::string&) { registered = ok; };
    am.registerUser("battler" + std::to_string(::getpid()), "secret-pass",
                    "b" + std::to_string(::getpid()) + "@example.com", "");
    ASSERT_TRUE(waitFor([&] { return registered != -1 && !am._isSendingData; }));
    ASSERT_EQ(registered, 1);
    am.onGetBattleInfo = [&](bool ok, const std::string&) { matched = ok; };
    am.sendBattleRequest();
    ASSERT_TRUE(waitFor([&] { return matched != -1; }));
    ASSERT_EQ(matched, 1);
    const OpponentInfo opp = am._opponent;
    ASSERT_FALSE(opp.replay_data.empty());

    storeSet("game_mode", 3);
    storeSet("game_difficulty", 1);
    storeSet("mode_3_1_current_level", std::stoi(opp.chall_index));
    Config::weeklyTmpCupsToSubmit(0);
    ASSERT_EQ(send({{"cmd", "load"}, {"scene", "Main"}})["ok"], true);
    advance(2);
    ASSERT_NE(GameRecorder::instance, nullptr);
    EXPECT_EQ(rec()._replayString, opp.replay_data);
    gm().initBattle();
    for (int i = 0; i < 2; ++i) {
        advanceSeconds(2.0);
        ASSERT_TRUE(tapAvailablePair());
    }
    advanceSeconds(1.0);
    gm().processEndBattle();
    const int cups = rec().getCups();
    ASSERT_EQ(rec().uploadsStarted(), 1);
    auto item = BattleList::getBattle(0);
    ASSERT_TRUE(item) << "the history entry is written as the upload starts";
    EXPECT_EQ(item->user_id, opp.user_id);
    EXPECT_EQ(Config::weeklyTmpCupsToSubmit(), cups) << "pending until the answer";
    ASSERT_TRUE(waitFor([] { return Config::weeklyTmpCupsToSubmit() == 0; }))
        << "the answer carries weekly cups";
    EXPECT_EQ(Config::weeklyCups(), cups) << "a fresh account's first battle, a loss (-2) included";
}

}  // namespace
}  // namespace tw
