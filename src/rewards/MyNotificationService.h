#pragma once
#include <string>
#include <vector>

#include "engine/AppForeground.h"
#include "engine/Notifications.h"
#include "engine/SingleInstance.h"

namespace tw {

// The reminders: every start of the game replaces the pending local notifications with the
// nine of the series; a reminder that opened the game pays its rubies once per run and is
// announced on the title's or the lobby's reward panel. Kept across scene changes.
class MyNotificationService : public SingleInstance<MyNotificationService>, public ForegroundListener {
public:
    struct Reminder {
        double delaySeconds;
        const char* title;
        const char* message;
        const char* data;
    };
    // The series in scheduling order.
    static const std::vector<Reminder>& series();
    // Rubies that a notification's callback data pays; 0 for "reminder" and anything unknown.
    static int rewardFor(const std::string& data);
    // The small icon's tint.
    static constexpr NotificationColor kBellColor{1.0f, 1.0f, 0.15f, 1.0f};
    static constexpr float kScheduleDelay = 0.5f;

    void awake() override;
    void start() override;
    void onReturnToForeground() override;

    int scheduleMessageWithData(double delaySeconds, const std::string& title, const std::string& message,
                                NotificationColor smallIconColor, const std::string& dataCallBack);
    void sendScheduleReminders();

    std::string _dataCallBack;
    std::vector<int> _receivedNotifications;

    void _processParseNotificationData();
    void _showUIHome(int v);

private:
    void _takeOpenedNotification();
};

}  // namespace tw
