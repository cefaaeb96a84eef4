#pragma once
#include <string>

#include "account/AccountManager.h"
#include "battle/BattleUI.h"
#include "battle/GameRecorder.h"
#include "e2e/MainLevelFixture.h"

namespace tw {

// The real play scene in battle play (mode 3) against an opponent record the test gives.
struct BattleFixture : MainLevelFixture {
    // Starts the title with these extra start fields, then the battle on board `level`.
    void startBattle(const std::string& replay, int level = 3,
                     nlohmann::json startExtra = nlohmann::json::object(),
                     const std::string& opponentName = "rival") {
        nlohmann::json cmd{{"cmd", "start"}, {"dataDir", dataDir.string()}, {"scene", "Title"}, {"seed", 7}};
        for (auto& [k, v] : startExtra.items()) cmd[k] = v;
        nlohmann::json a = send(cmd);
        ASSERT_EQ(a["ok"], true) << a;
        advance(1);
        loadBattle(replay, level, opponentName);
    }
    // Another battle in the same run (the account client stays).
    void loadBattle(const std::string& replay, int level = 3, const std::string& opponentName = "rival") {
        storeSet("game_mode", 3);
        storeSet("game_difficulty", 1);
        storeSet("mode_3_1_current_level", level);
        OpponentInfo o;
        o.record_id = "77";
        o.replay_data = replay;
        o.user_id = "u77";
        o.chall_index = std::to_string(level);
        o.username = opponentName;
        o.avatar_url = opponentAvatar;
        opponent = o;
        if (AccountManager::instance) AccountManager::instance->_opponent = o;
        nlohmann::json a = send({{"cmd", "load"}, {"scene", "Main"}});
        ASSERT_EQ(a["ok"], true) << a;
        if (AccountManager::instance) AccountManager::instance->_opponent = o;
        advance(1);
        advance(1);
        ASSERT_NE(GameRecorder::instance, nullptr);
        ASSERT_NE(GameManager::instance, nullptr);
        state();
    }
    GameRecorder& rec() { return *GameRecorder::instance; }
    nlohmann::json battle() { return state()["battle"]; }
    OpponentInfo opponent;
    std::string opponentAvatar = "3";  // the next loaded battle's opponent avatar
};

}  // namespace tw
