#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "BattleFixture.h"
#include "engine/Http.h"
#include "engine/Services.h"
#include "platform/server/LocalServer.h"

namespace tw {

// Two players on one real twinline-server, each in a run of the real game on its own data
// folder (one run at a time: the game's statics belong to one run). The server can be stopped
// and started again on the same data, with other flags (another clock).
struct TwoPlayersFixture : BattleFixture {
    LocalServer server;
    std::string url;
    std::filesystem::path serverDir;

    void TearDown() override {
        // The game first: its requests must not outlive the server's test data.
        session.reset();
        server.stop();
        BattleFixture::TearDown();
    }

    // Ranks from 1 cup, so that a few test battles rank their players.
    void startServer(std::vector<std::string> extra = {}) {
        server.stop();
        if (serverDir.empty()) serverDir = dataDir / "server";
        LocalServerConfig c;
        c.executable = std::string(TWINLINE_BIN_DIR) + "/server/twinline-server";
        c.dataDir = serverDir.string();
        c.seedBots = 0;  // the only opponent is the other player
        c.startSeconds = 120;
        // Battles in game time, faster than real time: the moves are checked, the pace is not.
        c.serverArgs = {"--min-rank-cups", "1", "--no-battle-pacing"};
        c.serverArgs.insert(c.serverArgs.end(), extra.begin(), extra.end());
        std::promise<std::string> ready;
        server.start(c, [&ready](const std::string& u) { ready.set_value(u); });
        url = ready.get_future().get();
        ASSERT_FALSE(url.empty()) << "no twinline-server";
        // A run in progress follows the server to its new address.
        if (AccountManager::instance) AccountManager::useServer(url);
    }
    void stopServer() { server.stop(); }

    // A fresh run of the game for one player, on that player's own data folder.
    void startRun(const std::string& player) {
        std::filesystem::path dir = dataDir / player;
        nlohmann::json a = send({{"cmd", "start"},
                                 {"dataDir", dir.string()},
                                 {"scene", "Title"},
                                 {"seed", 7},
                                 {"server", url},
                                 {"online", true}});
        ASSERT_EQ(a["ok"], true) << a;
        advance(1);
        ASSERT_NE(AccountManager::instance, nullptr);
    }
    AccountManager& am() { return *AccountManager::instance; }

    // Frames (and real time) until cond holds; answers come in real time, off the main thread.
    bool waitFor(const std::function<bool()>& cond, double seconds = 60) {
        return waitUntil(cond, seconds, true, 2);
    }
    // Every request of the game answered (uploads included).
    bool waitForAnswers() {
        return waitFor([] { return Services::http && Services::http->inFlight() == 0; });
    }

    // Registers through the title's account panel, as a player does.
    void registerThroughPanel(const std::string& name) {
        click("accountButton");
        click("showRegisterBtn");
        send({{"cmd", "type"}, {"name", "registerUsernameInput"}, {"text", name}});
        send({{"cmd", "type"}, {"name", "registerPasswordInput"}, {"text", "secret-pass"}});
        send({{"cmd", "type"}, {"name", "registerEmailInput"}, {"text", name + "@example.com"}});
        click("registerBtn");
        ASSERT_TRUE(waitFor([this] { return AccountManager::isLogined() && !am()._isSendingData; }))
            << state()["account"];
        ASSERT_TRUE(waitForAnswers());  // the silent save after a registration
        ASSERT_EQ(state()["account"]["username"], name);
        click("accountCloseBtn");
    }

    // Plays challenge board `board`: `pairs` pairs, one every 1.5 s, then the time line runs out.
    // Returns the record the recorder wrote (and uploaded).
    std::string playChallengeToTimeOut(int board, int pairs) {
        storeSet("game_mode", 2);
        storeSet("game_difficulty", 1);
        storeSet("mode_2_1_current_level", board);
        EXPECT_EQ(send({{"cmd", "load"}, {"scene", "Main"}})["ok"], true);
        advance(2);
        for (int i = 0; i < pairs; ++i) {
            advanceSeconds(1.5);
            EXPECT_TRUE(tapAvailablePair()) << "pair " << i;
        }
        for (int i = 0; i < 30 && !state()["recorder"].value("closed", false); ++i) advanceSeconds(10);
        const nlohmann::json r = state()["recorder"];
        EXPECT_EQ(r["closed"], true) << "board " << board << ": " << state()["level"] << r;
        EXPECT_EQ(r["uploads"], 1) << "a challenge record of a logged-in player is uploaded";
        EXPECT_TRUE(waitForAnswers());
        // Back to the title as a player leaves a lost level: no save, then the way home.
        click("saveMeCloseBtn");
        click("failBackBtn");
        advance(2);
        EXPECT_EQ(scene(), "Title");
        EXPECT_EQ(state()["timeScale"], 1);
        return r.value("data", "");
    }

    // A battle of the play scene that has not ended yet: a new one was loaded.
    bool freshBattle() {
        nlohmann::json b = battle();
        return scene() == "Main" && b.is_object() && !b.value("ended", true);
    }
    // The title's battle panel, then its quick battle: matched, the play scene loads.
    bool matchFromTitle() {
        click("btnBattle");
        click("battleQuickBtn");
        return waitFor([this] { return freshBattle(); });
    }
    // The result panel's new-battle button.
    bool matchFromResult() {
        click("battleEndReplayBtn");
        return waitFor([this] { return freshBattle(); });
    }
    // The start countdown, then `pairs` pairs one every 1.2 s, then on until the battle ends
    // (the opponent's record or the time line runs out) and the result panel has shown all.
    // Returns the battle's driver state with the panel's under "end".
    nlohmann::json playBattle(int pairs) {
        advanceSeconds(3.1);
        EXPECT_EQ(state()["recorder"]["recording"], true) << "the countdown starts the battle";
        // The board as dealt (no pair is taken during the countdown) and the seed it came from.
        const nlohmann::json deal = state()["board"]["picInfos"];
        const nlohmann::json seed = battle()["opponent"]["dealSeed"];
        for (int i = 0; i < pairs; ++i) {
            advanceSeconds(1.2);
            EXPECT_TRUE(tapAvailablePair()) << "pair " << i;
        }
        for (int i = 0; i < 30 && !battle().value("ended", false); ++i) advanceSeconds(10);
        nlohmann::json b = battle();
        EXPECT_EQ(b["ended"], true);
        advanceSeconds(3.0);  // the result's reveal: scores, verdict, then the three reward lines
        b["end"] = state()["battleEnd"];
        b["deal"] = deal;
        b["dealSeed"] = seed;
        b["record"] = state()["recorder"]["data"];
        EXPECT_EQ(b["end"]["shown"], true) << b;
        EXPECT_EQ(b["end"]["replayButton"], true) << b;
        return b;
    }
};

}  // namespace tw
