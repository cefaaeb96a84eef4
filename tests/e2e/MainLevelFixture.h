#pragma once
#include <string>
#include <utility>

#include "TitleFixture.h"
#include "board/BoardObject.h"
#include "board/PicBoard.h"
#include "engine/Engine.h"
#include "play/GameManager.h"
#include "state/Config.h"

namespace tw {

// The real play scene "Main" through the driver, with the mode, difficulty and level stored
// before the scene is built (the run starts on the title, which plays no level).
struct MainLevelFixture : TitleFixture {
    void startMain(int mode, int difficulty, int level, int w = 1280, int h = 720, uint64_t seed = 7) {
        startTitle(w, h, seed, "Title");
        storeSet("game_mode", mode);
        storeSet("game_difficulty", difficulty);
        storeSet("mode_" + std::to_string(mode) + "_" + std::to_string(difficulty) + "_current_level", level);
        nlohmann::json a = send({{"cmd", "load"}, {"scene", "Main"}});
        ASSERT_EQ(a["ok"], true) << a;
        advance(1);  // the first frame: level set-up
        ASSERT_NE(GameManager::instance, nullptr);
        ASSERT_NE(BoardObject::instance, nullptr);
        advance(1);  // the board's first frame: dealing
        ASSERT_NE(BoardObject::instance->board(), nullptr);
        state();  // drop the sounds of the set-up
    }
    GameManager& gm() { return *GameManager::instance; }
    PicBoard& board() { return *BoardObject::instance->board(); }
    Engine& engine() { return session->host().engine(); }
    nlohmann::json level() { return state()["level"]; }
    nlohmann::json tapCell(int row, int col) {
        nlohmann::json a = send({{"cmd", "tapCell"}, {"row", row}, {"col", col}});
        EXPECT_EQ(a["ok"], true) << row << "," << col << ": " << a;
        return a;
    }
    void advanceSeconds(double s) {
        nlohmann::json a = send({{"cmd", "advance"}, {"seconds", s}});
        EXPECT_EQ(a["ok"], true) << a;
    }
    // Taps the pair the board's own any-move search holds; false when it holds none.
    bool tapAvailablePair() {
        const nlohmann::json s = state();
        const nlohmann::json& m = s["board"]["availableMatch"];
        if (m.size() != 2) return false;
        tapCell(m[0][0], m[0][1]);
        tapCell(m[1][0], m[1][1]);
        return true;
    }
    int tilesLeft() {
        int n = 0;
        const nlohmann::json s = state();
        for (auto& row : s["board"]["picInfos"])
            for (auto& v : row) n += v.get<int>() != 0;
        return n;
    }
};

inline int countOf(const nlohmann::json& list, const std::string& item) {
    int n = 0;
    for (auto& x : list) n += x == item;
    return n;
}

}  // namespace tw
