#pragma once
#include <filesystem>
#include <memory>
#include <optional>

#include "app/AppOptions.h"
#include "app/InstanceSocket.h"
#include "engine/Notifications.h"

namespace tw {

class Engine;
class SystemdNotifications;

// What a windowed run does for reminders: hand a notification to the game already running,
// schedule through the user's systemd, and hear later notifications on the instance socket.
class DesktopReminders {
public:
    explicit DesktopReminders(const AppOptions& options);
    ~DesktopReminders();
    DesktopReminders(const DesktopReminders&) = delete;
    DesktopReminders& operator=(const DesktopReminders&) = delete;

    // Started from a notification while the game runs: the running game was told, so this
    // process ends here.
    bool handedToRunningGame();
    // The run's notification service (HostConfig::makeNotifications).
    std::unique_ptr<Notifications> makeService();
    // Once the engine runs: a notification handed over later reaches the game on its main loop
    // as a return to the foreground.
    void listen(Engine& engine);
    // Stops the socket before the engine goes.
    void stop();

private:
    AppOptions _options;
    std::optional<OpenedNotification> _opened;
    std::optional<std::filesystem::path> _socketPath;
    SystemdNotifications* _service = nullptr;
    InstanceSocket _socket;
};

}  // namespace tw
