// A battle against a real twinline-server on 127.0.0.1: matched through the account client,
// played on the real board, its record uploaded and the server's cup totals taken.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <future>

#include "net/LazyLocalServer.h"
#include "BattleFixture.h"
#include "account/BattleUploads.h"
#include "battle/BattleList.h"
#include "platform/server/LocalServer.h"

namespace tw {
namespace {

// Runs whole battles through a local server: register an account, ask for an opponent, load the
// play scene on that opponent's board, play or leave, then wait for the upload's answer and
// compare cup totals. Both tests take their address from this one shared server, and an empty
// address fails them at once. The order matters, since the match supplies the board number that
// must be in the store before the scene loads. Game time moves only through advanceSeconds, while
// waits for answers run frames of no game time.
test::LazyLocalServer* g_uploadServer = test::LazyLocalServer::add("tw_battle_server_", 3);  // opponents to be matched with

struct ServerUploadTest : BattleFixture {
    // Frames of no game time until cond holds; answers come in real time.
    bool waitFor(const std::function<bool()>& cond) { return waitUntil(cond, 15, false, 10); }
};

TEST_F(ServerUploadTest, AMatchedBattleIsUploadedAndItsCupsComeBack) {
    const std::string url = g_uploadServer->url();
    ASSERT_FALSE(url.empty()) << "no twinline-server";
    nlohmann::json a = send({{"cmd", "start"},
                             {"dataDir", dataDir.string()},
                             {"scene", "Title"},
                             {"server", url},
                             {"online", true}});
    ASSERT_EQ(a["ok"], true) << a;
    advance(1);
    AccountManager& am = *AccountManager::instance;
    // -1 means no answer yet; the callbacks turn it into 0 or 1, so a refusal ends the wait at
    // once and fails the next assertion instead of running into the timeout.
    int registered = -1, matched = -1;
    am.onRegister = [&](bool ok, const nlohmann::json&, const std::string&) { registered = ok; };
    // The process id keeps the name and address distinct from those of another run using the same
    // server.
    am.registerUser("battler" + std::to_string(::getpid()), "secret-pass",
                    "b" + std::to_string(::getpid()) + "@example.com", "");
    // Waits for the client to stop sending as well as for the callback, so that the battle request
    // does not overlap the registration.
    ASSERT_TRUE(waitFor([&] { return registered != -1 && !am._isSendingData; }));
    ASSERT_EQ(registered, 1);
    am.onGetBattleInfo = [&](bool ok, const std::string&) { matched = ok; };
    am.sendBattleRequest();
    ASSERT_TRUE(waitFor([&] { return matched != -1; }));
    ASSERT_EQ(matched, 1);
    // A copy, so the later checks compare with the opponent as matched, whatever the client's own
    // field holds by then.
    const OpponentInfo opp = am._opponent;
    ASSERT_FALSE(opp.replay_data.empty());

    storeSet("game_mode", 3);
    storeSet("game_difficulty", 1);
    // The key carries the mode and difficulty set just above, 3 and 1. The player must get the
    // board the opponent's record was made on.
    storeSet("mode_3_1_current_level", std::stoi(opp.chall_index));
    // Starts from no pending cups, so the amount seen after the battle is this battle's alone.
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
    // Read before another frame is run, while the upload is still unanswered; the wait below then
    // sees the amount drop to 0 once the server's totals are taken.
    EXPECT_EQ(Config::weeklyTmpCupsToSubmit(), cups) << "pending until the answer";
    ASSERT_TRUE(waitFor([] { return Config::weeklyTmpCupsToSubmit() == 0; }))
        << "the answer carries weekly cups";
    EXPECT_EQ(Config::weeklyCups(), cups) << "a fresh account's first battle, a loss (-2) included";
}

// Taps during the start countdown take no pair, so the record the server replays is the one the
// game showed; a battle left with the close button is uploaded too, and counts as a loss.
TEST_F(ServerUploadTest, TapsInTheCountdownTakeNoPairAndALeftBattleIsALoss) {
    const std::string url = g_uploadServer->url();
    ASSERT_FALSE(url.empty()) << "no twinline-server";
    ASSERT_EQ(send({{"cmd", "start"}, {"dataDir", dataDir.string()}, {"scene", "Title"}, {"server", url},
                    {"online", true}})["ok"],
              true);
    advance(1);
    AccountManager& am = *AccountManager::instance;
    int registered = -1;
    am.onRegister = [&](bool ok, const nlohmann::json&, const std::string&) { registered = ok; };
    am.registerUser("counter" + std::to_string(::getpid()), "secret-pass",
                    "c" + std::to_string(::getpid()) + "@example.com", "");
    ASSERT_TRUE(waitFor([&] { return registered != -1 && !am._isSendingData; }));
    ASSERT_EQ(registered, 1);
    Config::weeklyTmpCupsToSubmit(0);
    // Both passes play on the same account, so the weekly total builds up: 3 cups and then a loss
    // of 2 would leave 1.
    int expected = 0;
    for (const bool leave : {false, true}) {
        SCOPED_TRACE(leave ? "left at once" : "pairs tapped in the countdown");
        int matched = -1;
        // Set again in each pass because it captures that pass's own matched by reference.
        am.onGetBattleInfo = [&](bool ok, const std::string&) { matched = ok; };
        am.sendBattleRequest();
        ASSERT_TRUE(waitFor([&] { return matched != -1; }));
        ASSERT_EQ(matched, 1);
        storeSet("game_mode", 3);
        storeSet("game_difficulty", 4);  // the deal ignores the player's difficulty
        storeSet("mode_3_4_current_level", std::stoi(am._opponent.chall_index));
        ASSERT_EQ(send({{"cmd", "load"}, {"scene", "Main"}})["ok"], true);
        advance(2);
        ASSERT_EQ(state()["battle"]["starting"], true);
        if (leave) {
            ASSERT_EQ(send({{"cmd", "click"}, {"name", "closeBtn"}})["ok"], true);
            advance(1);
            EXPECT_EQ(state()["battle"]["endReason"], "left");
        } else {
            // The top rows stay tappable beside the start panel: nothing is taken.
            ASSERT_TRUE(tapAvailablePair());
            ASSERT_TRUE(tapAvailablePair());
            // A true result from tapAvailablePair says only that a pair was found and tapped; the
            // score of 0 shows that the board did not take it.
            EXPECT_EQ(gm().getScore(), 0);
            // Lets the three-second countdown run out by itself, as initBattle is not called in
            // this test.
            advanceSeconds(3.1);
            ASSERT_EQ(state()["recorder"]["recording"], true);
            for (int i = 0; i < 3; ++i) {
                advanceSeconds(1.0);
                ASSERT_TRUE(tapAvailablePair());
            }
            gm().processEndBattle();
        }
        ASSERT_EQ(rec().uploadsStarted(), 1);
        expected += rec().getCups();
        // Nothing in flight is not enough, since a battle whose upload failed stays in kept();
        // both must be empty before the totals can be compared.
        ASSERT_TRUE(waitFor([] { return BattleUploads::kept().empty() && BattleUploads::inFlight() == 0; }))
            << "the server answered";
        EXPECT_EQ(Config::weeklyCups(), expected) << "the server counted what the game counted";
        EXPECT_EQ(Config::weeklyTmpCupsToSubmit(), 0);
        if (leave) {
            // Leaving with no pairs loses only to an opponent who scored. Against a final score of
            // 0 it is a tie, which is worth 0 cups.
            EXPECT_EQ(rec().getCups(), rec().getLastDollar() > 0 ? -2 : 0);
        }
    }
}

}  // namespace
}  // namespace tw
