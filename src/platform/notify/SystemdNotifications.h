#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Notifications.h"

namespace tw {

struct SystemdNotificationsConfig {
    std::filesystem::path reminderDir;         // where the texts of pending reminders are kept
    std::string executable;                    // the game, which a fired timer runs to show one
    std::string dataDir;                       // the saved game a reminder leads back to
    std::vector<std::string> environment;      // "NAME=value" the timer's process needs (display, bus)
    std::optional<OpenedNotification> opened;  // from the command line
};

// Reminders on a Linux desktop: each one is a transient timer of the user's systemd
// (twinline-reminder-<id>.timer), which runs `twinline --show-notification <id>` when it fires,
// so it appears even while the game is closed. systemd-run and systemctl run on a worker thread,
// in order, without a shell. Without a user systemd, one log line and nothing is scheduled.
class SystemdNotifications : public Notifications {
public:
    static constexpr const char* kUnitPrefix = "twinline-reminder-";

    explicit SystemdNotifications(SystemdNotificationsConfig config);
    ~SystemdNotifications() override;
    SystemdNotifications(const SystemdNotifications&) = delete;
    SystemdNotifications& operator=(const SystemdNotifications&) = delete;

    void cancelAll() override;
    int newId() override;
    int schedule(const LocalNotification& notification) override;
    std::optional<OpenedNotification> openedWith() override { return _opened; }
    void setOpenedWith(std::optional<OpenedNotification> opened) { _opened = std::move(opened); }

    // Waits until every queued command has run (tests, and the end of a run).
    void flush();
    // The command lines the scheduler runs for one reminder, and for cancel-all.
    std::vector<std::string> scheduleCommand(const LocalNotification& n) const;
    static std::vector<std::string> cancelCommand();
    // Environment the desktop session gives, as "NAME=value", for the timer's process.
    static std::vector<std::string> sessionEnvironment();

private:
    void _post(std::function<void()> job);
    void _run();
    bool _runCommand(const std::vector<std::string>& argv);

    SystemdNotificationsConfig _config;
    std::optional<OpenedNotification> _opened;
    int _nextId = 1;

    std::mutex _mutex;
    std::condition_variable _wake, _idle;
    std::deque<std::function<void()>> _jobs;
    bool _busy = false, _stop = false;
    std::atomic<bool> _unavailable{false};
    std::thread _worker;
};

}  // namespace tw
