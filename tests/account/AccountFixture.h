#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "account/AccountManager.h"
#include "app/DriverSession.h"
#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/KeyValueStore.h"
#include "engine/Services.h"

namespace tw::test {

// The device's clock and network state cannot be set on this machine.
class TestDevice final : public Device {
public:
    bool online = true;
    int64_t now = 1'800'000'000;
    void openUrl(const std::string&) override {}
    bool isConnectedInternet() override { return online; }
    PlatformKind platform() override { return PlatformKind::Android; }
    std::string language() override { return "en"; }
    std::string deviceId() override { return "dev42"; }
    int64_t utcNowSeconds() override { return now; }
    LocalTime localNow() override { return {2026, 12, 24, 10, 0, 0}; }
    void quit() override {}
};

// What the callbacks of the account client reported, in order.
struct Reports {
    struct Call {
        std::string name;
        bool ok = false;
        nlohmann::json data;
        std::string message;
    };
    std::vector<Call> calls;
    size_t count(const std::string& name) const {
        size_t n = 0;
        for (auto& c : calls) n += c.name == name;
        return n;
    }
    const Call* last(const std::string& name) const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->name == name) return &*it;
        return nullptr;
    }
};

// The game in this process, headless through the driver, on a scene that holds the account
// client, talking to the server the test names; the device is a TestDevice.
struct AccountFixture : ::testing::Test {
    std::filesystem::path dataDir;
    std::unique_ptr<DriverSession> session;
    TestDevice device;
    Reports reports;

    void SetUp() override {
        dataDir = std::filesystem::temp_directory_path() /
                  ("tw_account_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dataDir);
        session = std::make_unique<DriverSession>(AppOptions{});
    }
    void TearDown() override {
        session.reset();
        std::filesystem::remove_all(dataDir);
    }

    nlohmann::json send(const nlohmann::json& cmd) {
        bool quit = false;
        return session->handle(cmd.dump(), quit);
    }
    // Starts the probe scene against `server` ("none", "local" or an address).
    nlohmann::json start(const std::string& server, nlohmann::json extra = nlohmann::json::object()) {
        nlohmann::json cmd{{"cmd", "start"},
                           {"dataDir", dataDir.string()},
                           {"sceneDir", std::string(TWINLINE_SOURCE_DIR) + "/tests/account/scenes"},
                           {"scene", "AccountProbe"},
                           {"server", server}};
        for (auto& [k, v] : extra.items()) cmd[k] = v;
        nlohmann::json a = send(cmd);
        if (a.value("ok", false)) Services::device = &device;
        if (AccountManager::instance) listen();
        return a;
    }
    AccountManager& am() { return *AccountManager::instance; }
    Engine& engine() { return session->host().engine(); }
    KeyValueStore& store() { return session->host().store(); }

    // Records every callback of the client.
    void listen() {
        AccountManager& a = am();
        a.onLogin = [this](bool ok, const nlohmann::json& d, const std::string& m) {
            reports.calls.push_back({"login", ok, d, m});
        };
        a.onRegister = [this](bool ok, const nlohmann::json& d, const std::string& m) {
            reports.calls.push_back({"register", ok, d, m});
        };
        a.onSaveData = [this](bool ok, const std::string& m) {
            reports.calls.push_back({"save", ok, nullptr, m});
        };
        a.onRestoreData = [this](bool ok, const nlohmann::json& d, const std::string& m) {
            reports.calls.push_back({"restore", ok, d, m});
        };
        a.onGetBattleInfo = [this](bool ok, const std::string& m) {
            reports.calls.push_back({"battle", ok, nullptr, m});
        };
        a.onGetWeeklyList = [this](const std::string& j) {
            reports.calls.push_back({"weekly", true, nullptr, j});
        };
        a.onGetBattleResult = [this](bool update, const std::string& j) {
            reports.calls.push_back({"result", update, nullptr, j});
        };
    }

    // Runs frames that advance no game time until cond holds (answers come in real time).
    bool waitFor(const std::function<bool()>& cond, double seconds = 15) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!cond()) {
            if (std::chrono::steady_clock::now() > until) return false;
            engine().step(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Until no request of the client is in flight.
    bool settle(double seconds = 15) {
        return waitFor([this] { return am().requestsInFlight() == 0; }, seconds);
    }
    // Game time, in frames of 1/60 s.
    void advance(double seconds) { send({{"cmd", "advance"}, {"seconds", seconds}}); }
};

}  // namespace tw::test
