#pragma once
#include <string>

#include "DriverFixture.h"

namespace tw {

// The real play scene through the driver, on a fresh data folder, with a given mode,
// difficulty, level and rubies, and a one-pair board so a level is won or lost on cue.
struct PlayFixture : DriverFixture {
    struct Setup {
        int mode = 0;
        int difficulty = 1;
        int level = 1;
        int rubies = 30;
        int plays = 0;
    };

    // Starts "Main" with the setup stored, then puts the one-pair board (1, 1)-(1, 2) on it.
    void startPlay(const Setup& s, int w = 1280, int h = 720) {
        nlohmann::json a = send({{"cmd", "start"},
                                 {"dataDir", dataDir.string()},
                                 {"scene", "Main"},
                                 {"seed", 7},
                                 {"width", w},
                                 {"height", h}});
        ASSERT_EQ(a["ok"], true) << a;
        storeSet("game_mode", s.mode);
        storeSet("game_difficulty", s.difficulty);
        storeSet("mode_" + std::to_string(s.mode) + "_" + std::to_string(s.difficulty) + "_current_level",
                 s.level);
        storeSet("ruby_total", s.rubies);
        storeSet("number_of_play", s.plays);
        a = send({{"cmd", "load"}, {"scene", "Main"}});
        ASSERT_EQ(a["ok"], true) << a;
        advance(0);
        onePairBoard();
    }

    void onePairBoard() {
        nlohmann::json a =
            send({{"cmd", "setBoard"}, {"picInfos", {{0, 0, 0, 0}, {0, 1, 1, 0}, {0, 0, 0, 0}}}});
        ASSERT_EQ(a["ok"], true) << a;
    }

    // Removes the last pair; the level ends once its line has shown.
    void clearBoard() {
        ASSERT_EQ(send({{"cmd", "tapCell"}, {"row", 1}, {"col", 1}})["ok"], true);
        ASSERT_EQ(send({{"cmd", "tapCell"}, {"row", 1}, {"col", 2}})["ok"], true);
    }

    // Game time in whole frames (0: one frame).
    void advance(double seconds) {
        nlohmann::json a = seconds > 0 ? send({{"cmd", "advance"}, {"seconds", seconds}})
                                       : send({{"cmd", "advance"}, {"frames", 1}});
        ASSERT_EQ(a["ok"], true) << a;
    }
    // Runs the countdown until `left` seconds remain (the tick that reaches it has run).
    void runDownTo(int left) {
        int now = state()["level"]["timeLineCurrent"];
        if (now > left) advance(now - left);
    }

    nlohmann::json state() { return send({{"cmd", "state"}}); }
    static bool visible(const nlohmann::json& st, const std::string& name) {
        return st["controls"].contains(name) && st["controls"][name]["visible"] == true;
    }
    static std::string text(const nlohmann::json& st, const std::string& name) {
        return st["controls"].contains(name) ? st["controls"][name]["text"].get<std::string>() : "<none>";
    }
    static int count(const nlohmann::json& st, const std::string& sound) {
        int n = 0;
        for (const auto& s : st["sounds"]) n += s == sound;
        return n;
    }
    void click(const std::string& name) {
        nlohmann::json a = send({{"cmd", "click"}, {"name", name}});
        ASSERT_EQ(a["ok"], true) << name << ": " << a;
    }
    void storeSet(const std::string& key, nlohmann::json value) {
        nlohmann::json a = send({{"cmd", "storeSet"}, {"key", key}, {"value", value}});
        ASSERT_EQ(a["ok"], true) << a;
    }
    int storeInt(const std::string& key) { return send({{"cmd", "storeGet"}, {"key", key}})["value"]; }
    std::string storeString(const std::string& key) {
        return send({{"cmd", "storeGet"}, {"key", key}, {"type", "string"}})["value"];
    }
    int rubies() { return storeInt("ruby_total"); }
};

}  // namespace tw
