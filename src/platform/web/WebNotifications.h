#pragma once
#include "engine/Notifications.h"

namespace tw {

// A browser page schedules no local notifications: the game's reminders are accepted, given
// ids and dropped, with one log line, and no run starts from a notification.
class WebNotifications : public Notifications {
public:
    void cancelAll() override {}
    int newId() override { return ++_lastId; }
    int schedule(const LocalNotification& notification) override;
    std::optional<OpenedNotification> openedWith() override { return std::nullopt; }

private:
    int _lastId = 0;
    bool _logged = false;
};

}  // namespace tw
