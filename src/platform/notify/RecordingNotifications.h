#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/Notifications.h"

namespace tw {

// {"id": integer, "data": string} as the driver takes it; false with a message otherwise.
bool parseOpenedNotification(const nlohmann::json& o, OpenedNotification& out, std::string& error);

// Local notifications kept in memory: what the headless backend and tests use. It records
// the pending notifications instead of showing them; the notification that opened the game
// is set by the test or the driver.
class RecordingNotifications : public Notifications {
public:
    // The newest one answers the driver's "notifications" command and state field.
    RecordingNotifications();
    ~RecordingNotifications() override;
    RecordingNotifications(const RecordingNotifications&) = delete;
    RecordingNotifications& operator=(const RecordingNotifications&) = delete;

    void cancelAll() override;
    int newId() override;
    int schedule(const LocalNotification& notification) override;
    std::optional<OpenedNotification> openedWith() override { return _opened; }

    // Pending notifications in the order they were scheduled.
    const std::vector<LocalNotification>& pending() const { return _pending; }
    int cancelAllCount() const { return _cancelAlls; }
    void setOpenedWith(std::optional<OpenedNotification> opened) { _opened = std::move(opened); }
    // The driver's view: pending notifications, cancel count, the opening one.
    nlohmann::json toJson() const;

private:
    std::vector<LocalNotification> _pending;
    std::optional<OpenedNotification> _opened;
    int _nextId = 1;
    int _cancelAlls = 0;
};

}  // namespace tw
