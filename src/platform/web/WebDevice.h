#pragma once
#include "engine/Device.h"

namespace tw {

class KeyValueStore;

// The device in a browser: links in a new tab, reachability from navigator.onLine, the
// language from navigator.language, the platform from the user agent, a device id kept in
// the store. A page cannot close itself: quit() goes back in the browser's history to the page
// before the game, when there is one.
class WebDevice : public Device {
public:
    explicit WebDevice(KeyValueStore& store) : _store(store) {}

    void openUrl(const std::string& url) override;
    bool isConnectedInternet() override;
    PlatformKind platform() override;
    std::string language() override;
    std::string deviceId() override;
    int64_t utcNowSeconds() override;
    LocalTime localNow() override;
    void quit() override;
    std::string pageAddress() override;
    void shareLink(const std::string& url) override;

    static constexpr const char* kDeviceIdKey = "device_id";

private:
    KeyValueStore& _store;
};

}  // namespace tw
