#pragma once
#include <sys/types.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Device.h"

namespace tw {

// "android", "ios" or "desktop" (any case) as a platform kind; nullopt for anything else.
std::optional<PlatformKind> parsePlatformKind(std::string_view name);

// The device on a desktop.
// - Links go to `opener` (default xdg-open, looked up on PATH) as its only argument, started
//   directly, never through a shell, and only when isOpenableLink accepts them. Each opener is
//   waited for on a thread of its own, so none stays a zombie; one that fails (no browser) is
//   logged.
// - Reachability: an interface that is up with an address, or a game server on this machine;
//   TWINLINE_OFFLINE=1 or setOnline forces the state.
// - Platform: Desktop, unless TWINLINE_PLATFORM (android|ios|desktop) or setPlatform says otherwise,
//   so the Android and iOS branches of the game can be tried on a desktop.
// - Language: the environment's messages locale (LC_ALL, LC_MESSAGES, LANG).
// - Device id: made once and kept in <dataDir>/device_id.
// - quit(): raises a flag the app's loop reads, and calls the quit callback when one is set.
class DesktopDevice : public Device {
public:
    explicit DesktopDevice(std::string dataDir, std::string opener = "xdg-open");
    ~DesktopDevice() override;
    DesktopDevice(const DesktopDevice&) = delete;
    DesktopDevice& operator=(const DesktopDevice&) = delete;

    void openUrl(const std::string& url) override;
    bool isConnectedInternet() override;
    PlatformKind platform() override { return _platform; }
    std::string language() override;
    std::string deviceId() override;
    int64_t utcNowSeconds() override;
    LocalTime localNow() override;
    void quit() override;

    void setPlatform(PlatformKind kind) { _platform = kind; }
    // Forces the network state (tests and the driver); nullopt measures it again.
    void setOnline(std::optional<bool> online) { _online = online; }
    // The game server runs on this machine: it is reachable with no network interface.
    void setGameServerOnLoopback(bool v) { _loopbackServer = v; }
    bool quitRequested() const { return _quitRequested; }
    void setOnQuit(std::function<void()> onQuit) { _onQuit = std::move(onQuit); }
    // Blocks until every opener started so far has exited and was reaped; for tests.
    void waitForOpeners();

    struct Openers;

private:
    std::string _dataDir;
    std::string _opener;
    PlatformKind _platform = PlatformKind::Desktop;
    std::string _deviceId;
    bool _quitRequested = false;
    std::function<void()> _onQuit;
    std::shared_ptr<Openers> _openers;
    std::optional<bool> _online;
    std::atomic<bool> _loopbackServer{false};
};

}  // namespace tw
