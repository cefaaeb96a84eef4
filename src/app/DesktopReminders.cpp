/*
 * Links a windowed run to desktop reminders through a notification service and a per-user socket.
 * The constructor records the notification the program was opened from and looks for the socket
 * path. handedToRunningGame may then pass that notification to another process. Otherwise
 * makeService has to come before listen, since listen does nothing without a service.
 */
#include "app/DesktopReminders.h"

#include <spdlog/spdlog.h>

#include "engine/AppForeground.h"
#include "engine/Engine.h"
#include "platform/notify/ChildProcess.h"
#include "platform/notify/ReminderFile.h"
#include "platform/notify/SystemdNotifications.h"

namespace tw {

DesktopReminders::DesktopReminders(const AppOptions& options) : _options(options) {
    if (options.openedFromNotification)
        _opened = OpenedNotification{*options.openedFromNotification, options.notificationData};
    std::string why;
    _socketPath = InstanceSocket::defaultPath(why);
    if (!_socketPath) spdlog::info("single instance: {}; this game does not hear later reminders", why);
}

DesktopReminders::~DesktopReminders() { stop(); }

bool DesktopReminders::handedToRunningGame() {
    // Only a start from a notification gives way; a plain start always opens its window.
    if (!_opened || !_socketPath) return false;
    std::string error;
    // When the hand-over fails, the error is dropped and this process goes on to start as the game
    // itself.
    if (!InstanceSocket::handTo(*_socketPath, _opened, error)) return false;
    spdlog::info("reminder {} handed to the running game", _opened->id);
    return true;
}

std::unique_ptr<Notifications> DesktopReminders::makeService() {
    SystemdNotificationsConfig c;
    c.reminderDir = reminderDir();
    c.executable = selfExecutable();
    // The timer runs in another folder: a relative --data-dir must still find these saves.
    std::error_code ec;
    if (!_options.dataDir.empty()) c.dataDir = std::filesystem::absolute(_options.dataDir, ec).string();
    c.environment = SystemdNotifications::sessionEnvironment();
    c.opened = _opened;
    if (c.reminderDir.empty() || c.executable.empty()) {
        spdlog::info("reminders: no state folder or executable path; they are kept in memory");
        return nullptr;
    }
    auto service = std::make_unique<SystemdNotifications>(std::move(c));
    // The caller owns the service; this plain pointer is for listen and is valid only while the
    // caller keeps the object.
    _service = service.get();
    return service;
}

void DesktopReminders::listen(Engine& engine) {
    if (!_socketPath || !_service) return;
    SystemdNotifications* service = _service;
    std::string error;
    bool ok = _socket.listen(
        *_socketPath,
        [&engine, service](std::optional<OpenedNotification> opened) {
            // The callback only queues the work for the engine's tasks. The notification is set
            // first, so that it is in place when the return to the foreground is reported.
            engine.tasks().post([service, opened = std::move(opened)] {
                service->setOpenedWith(opened);
                reportReturnToForeground();
            });
        },
        error);
    if (!ok) spdlog::info("single instance: {}", error);
}

void DesktopReminders::stop() { _socket.stop(); }

}  // namespace tw
