#pragma once
#include <cstdint>
#include <string>

namespace tw {

enum class PlatformKind { Desktop, Android, IOS };

// The device the game runs on: links, reachability, platform, language, identity, clocks.
class Device {
public:
    virtual ~Device() = default;
    virtual void openUrl(const std::string& url) = 0;
    virtual bool isConnectedInternet() = 0;
    virtual PlatformKind platform() = 0;
    // Two-letter ISO 639-1 code of the device language ("en", "vi", ...).
    virtual std::string language() = 0;
    virtual std::string deviceId() = 0;
    // Seconds since the Unix epoch, UTC.
    virtual int64_t utcNowSeconds() = 0;
    // Local calendar date and time.
    struct LocalTime {
        int year, month, day, hour, minute, second;
    };
    virtual LocalTime localNow() = 0;
    virtual void quit() = 0;
    // The address of the page the game runs in when it runs in a browser; empty elsewhere.
    // A browser has no store to rate in and shares its own address.
    virtual std::string pageAddress() { return {}; }
    // Offers a link through the system's share sheet where there is one, else opens it.
    virtual void shareLink(const std::string& url) { openUrl(url); }
};

}  // namespace tw
