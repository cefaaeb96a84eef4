#pragma once
#include <functional>
#include <string>

#include "battle/BattleCanvasHandler.h"
#include "battle/BattleList.h"
#include "e2e/TitleFixture.h"

namespace tw {

// The real lobby scene through the driver: the title starts first (so the store is there),
// the test writes what the lobby reads, then "Battle" is loaded as the title's button does.
struct LobbyFixture : TitleFixture {
    nlohmann::json startWith(nlohmann::json extra = nlohmann::json::object(), int w = 1280, int h = 720) {
        nlohmann::json cmd{{"cmd", "start"}, {"dataDir", dataDir.string()}, {"scene", "Title"},
                           {"seed", 7},      {"width", w},                   {"height", h},
                           {"server", "none"}};
        for (auto& [k, v] : extra.items()) cmd[k] = v;
        nlohmann::json a = send(cmd);
        EXPECT_EQ(a["ok"], true) << a;
        advance(1);
        return a;
    }
    void loadLobby() {
        nlohmann::json a = send({{"cmd", "load"}, {"scene", "Battle"}});
        ASSERT_EQ(a["ok"], true) << a;
        ASSERT_NE(BattleCanvasHandler::instance, nullptr);
    }
    void addHistory(int index, const BattleItem& b) { storeSet(BattleList::key(index), b.toJson()); }
    nlohmann::json lobby() { return state()["lobby"]; }
    BattleCanvasHandler& handler() { return *BattleCanvasHandler::instance; }
    void advanceSeconds(double s) {
        nlohmann::json a = send({{"cmd", "advance"}, {"seconds", s}});
        EXPECT_EQ(a["ok"], true) << a;
    }
    // Frames until cond holds: server answers come in real time.
    bool waitFor(const std::function<bool()>& cond) { return waitUntil(cond, 15, true, 10); }
};

}  // namespace tw
