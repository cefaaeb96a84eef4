#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "DriverFixture.h"

namespace tw {

// The real title scene through the driver, on a fresh data folder.
struct TitleFixture : DriverFixture {
    nlohmann::json startTitle(int w = 1280, int h = 720, uint64_t seed = 7,
                              const std::string& scene = "Title") {
        nlohmann::json a = send({{"cmd", "start"},
                                 {"dataDir", dataDir.string()},
                                 {"scene", scene},
                                 {"seed", seed},
                                 {"width", w},
                                 {"height", h}});
        EXPECT_EQ(a["ok"], true) << a;
        advance(1);  // the first frame
        return a;
    }
    // Steps frames until cond holds, for at most `seconds` of real time (answers come in real
    // time), pausing `pauseMs` after each. Each frame moves the game's clock by one frame when
    // `gameTime`, else not at all.
    bool waitUntil(const std::function<bool()>& cond, double seconds, bool gameTime, int pauseMs) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        nlohmann::json frame = {{"cmd", "advance"}, {"frames", 1}};
        if (!gameTime) frame["seconds"] = 0;
        while (!cond()) {
            if (std::chrono::steady_clock::now() > until) return cond();
            send(frame);
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        }
        return true;
    }
    void advance(int frames) {
        nlohmann::json a = send({{"cmd", "advance"}, {"frames", frames}});
        EXPECT_EQ(a["ok"], true) << a;
    }
    // Every state answer drains the sounds played; they are kept here for sounds().
    nlohmann::json state() {
        nlohmann::json s = send({{"cmd", "state"}});
        for (auto& x : s["sounds"]) _heard.push_back(x);
        return s;
    }
    nlohmann::json control(const std::string& name) {
        nlohmann::json s = state();
        EXPECT_TRUE(s["controls"].contains(name)) << "no control " << name;
        return s["controls"].value(name, nlohmann::json::object());
    }
    std::string text(const std::string& name) { return control(name).value("text", ""); }
    bool visible(const std::string& name) { return control(name).value("visible", false); }
    bool on(const std::string& name) { return control(name).value("on", false); }
    bool enabled(const std::string& name) { return control(name).value("enabled", false); }
    nlohmann::json click(const std::string& name) {
        nlohmann::json a = send({{"cmd", "click"}, {"name", name}});
        EXPECT_EQ(a["ok"], true) << name << ": " << a;
        return a;
    }
    nlohmann::json back() { return send({{"cmd", "back"}}); }
    // The sounds played since the last call.
    nlohmann::json sounds() {
        state();
        nlohmann::json out = std::move(_heard);
        _heard = nlohmann::json::array();
        return out;
    }
    void storeSet(const std::string& key, const nlohmann::json& value) {
        nlohmann::json a = send({{"cmd", "storeSet"}, {"key", key}, {"value", value}});
        EXPECT_EQ(a["ok"], true) << a;
    }
    int storeInt(const std::string& key) { return send({{"cmd", "storeGet"}, {"key", key}})["value"]; }
    std::string storeString(const std::string& key) {
        return send({{"cmd", "storeGet"}, {"key", key}, {"type", "string"}})["value"];
    }
    std::string scene() { return state()["scene"]; }
    Node* node(const std::string& name) { return session->host().engine().scene().find(name); }

private:
    nlohmann::json _heard = nlohmann::json::array();
};

// Entries that are not strings simply compare unequal, and a null list gives false.
inline bool contains(const nlohmann::json& list, const std::string& item) {
    for (auto& x : list)
        if (x == item) return true;
    return false;
}

}  // namespace tw
