#pragma once
#include <string>
#include <vector>

#include "engine/Device.h"
#include "engine/SceneLoader.h"

namespace tw::test {

// The device's network state and platform cannot be changed on this machine.
class FakeDevice final : public Device {
public:
    bool online = true;
    PlatformKind kind = PlatformKind::Desktop;
    int64_t now = 1'700'000'000;
    std::vector<std::string> opened;
    std::string page;  // the browser page's address; empty: not in a browser

    void openUrl(const std::string& url) override { opened.push_back(url); }
    bool isConnectedInternet() override { return online; }
    PlatformKind platform() override { return kind; }
    std::string language() override { return "en"; }
    std::string deviceId() override { return "test-device"; }
    int64_t utcNowSeconds() override { return now; }
    LocalTime localNow() override { return {2026, 12, 23, 10, 30, 0}; }
    void quit() override {}
    std::string pageAddress() override { return page; }
};

// Records scene loads instead of building scenes.
class FakeSceneLoader final : public SceneLoader {
public:
    std::vector<std::string> loads;
    void loadScene(const std::string& name) override { loads.push_back(name); }
    // The latest request counts as current at once: after loading "A" then "B" this returns "B".
    // The empty check is needed because back() on an empty vector is undefined.
    std::string currentSceneName() const override { return loads.empty() ? "" : loads.back(); }
};

}  // namespace tw::test
