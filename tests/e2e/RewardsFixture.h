#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DriverFixture.h"
#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/Services.h"

namespace tw {

// Links cannot open a browser in a test: this device records them and passes the rest on.
class LinkRecordingDevice : public Device {
public:
    explicit LinkRecordingDevice(Device* real) : _real(real) {}
    void openUrl(const std::string& url) override { opened.push_back(url); }
    bool isConnectedInternet() override { return _real && _real->isConnectedInternet(); }
    PlatformKind platform() override {
        if (platformOverride) return *platformOverride;
        return _real ? _real->platform() : PlatformKind::Desktop;
    }
    std::string language() override { return _real ? _real->language() : "en"; }
    std::string deviceId() override { return _real ? _real->deviceId() : "test"; }
    int64_t utcNowSeconds() override { return _real ? _real->utcNowSeconds() : 0; }
    LocalTime localNow() override { return _real ? _real->localNow() : LocalTime{2026, 1, 1, 12, 0, 0}; }
    void quit() override {
        if (_real) _real->quit();
    }
    std::vector<std::string> opened;
    // The platform the game sees, for the links that differ between stores.
    std::optional<PlatformKind> platformOverride;

private:
    Device* _real;
};

// The driver in this process on the real game, with the local video providers set by the
// environment (restored afterwards) and links recorded instead of opened.
struct RewardsFixture : DriverFixture {
    std::unique_ptr<LinkRecordingDevice> device;

    void TearDown() override {
        session.reset();
        device.reset();
        for (auto it = _savedEnv.rbegin(); it != _savedEnv.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
        DriverFixture::TearDown();
    }

    // Takes effect at the next start.
    void setEnv(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        _savedEnv.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }

    nlohmann::json start(const std::string& scene, const std::string& sceneDir = "",
                         const std::string& lang = "en", int w = 1280, int h = 720) {
        // Each start on a fresh store.
        const auto dir = dataDir / ("run" + std::to_string(++_runs));
        nlohmann::json cmd = {{"cmd", "start"}, {"dataDir", dir.string()},
                              {"scene", scene}, {"seed", 11},
                              {"lang", lang},   {"width", w},
                              {"height", h}};
        if (!sceneDir.empty()) cmd["sceneDir"] = sceneDir;
        nlohmann::json r = send(cmd);
        device = std::make_unique<LinkRecordingDevice>(Services::device);
        Services::device = device.get();
        return r;
    }
    void advance(double seconds) {
        auto r = send({{"cmd", "advance"}, {"seconds", seconds}});
        ASSERT_TRUE(r["ok"]) << r.dump();
    }
    // Every state answer drains the sounds played; they are kept for heard().
    nlohmann::json state() {
        nlohmann::json s = send({{"cmd", "state"}});
        for (auto& x : s["sounds"]) _heard.push_back(x);
        return s;
    }
    // Whether the slot played since the last call; forgets what was heard.
    bool heard(const std::string& slot) {
        state();
        bool found = false;
        for (auto& x : _heard) found = found || x == slot;
        _heard = nlohmann::json::array();
        return found;
    }
    nlohmann::json control(const std::string& name) {
        auto s = state();
        return s["controls"].contains(name) ? s["controls"][name] : nlohmann::json();
    }
    bool visible(const std::string& name) {
        auto c = control(name);
        return c.is_object() && c.value("visible", false);
    }
    // Any scene object, empties included (the driver lists only controls and looks).
    bool nodeVisible(const std::string& name) {
        Node* n = session->host().engine().scene().find(name);
        return n && n->isVisible();
    }
    bool enabled(const std::string& name) {
        auto c = control(name);
        return c.is_object() && c.value("enabled", false);
    }
    std::string textOf(const std::string& name) {
        auto c = control(name);
        return c.is_object() ? c.value("text", std::string()) : std::string();
    }
    nlohmann::json click(const std::string& name) { return send({{"cmd", "click"}, {"name", name}}); }
    nlohmann::json rewards() { return state()["rewards"]; }
    nlohmann::json ads() { return state()["ads"]; }
    nlohmann::json storeSet(const std::string& key, int v) {
        return send({{"cmd", "storeSet"}, {"key", key}, {"value", v}});
    }
    int storeInt(const std::string& key) { return send({{"cmd", "storeGet"}, {"key", key}})["value"]; }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> _savedEnv;
    nlohmann::json _heard = nlohmann::json::array();
    int _runs = 0;
};

}  // namespace tw
