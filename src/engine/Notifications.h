#pragma once
#include <optional>
#include <string>

namespace tw {

// Colour with components 0..1, as notification icons take them.
struct NotificationColor {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const NotificationColor&) const = default;
};

// One local notification, shown by the system after `delaySeconds`.
struct LocalNotification {
    int id = 0;  // 0: the service picks a new id
    double delaySeconds = 0;
    std::string title, message;
    std::string ticker;                  // empty: the message
    NotificationColor smallIconColor;    // tint of the service's own small icon
    std::string largeIcon = "app_icon";  // picture resource path
    bool sound = true, vibrate = true, lights = true;
    bool exact = false;  // false: the system may deliver it somewhat later
    std::string data;    // handed back when the player opens the game from it
};

// The notification that opened the game.
struct OpenedNotification {
    int id = 0;
    std::string data;
    bool operator==(const OpenedNotification&) const = default;
};

// The platform's local-notification service. Called on the main thread only.
class Notifications {
public:
    virtual ~Notifications() = default;
    // Removes every pending notification of the game.
    virtual void cancelAll() = 0;
    // An id that no pending notification holds.
    virtual int newId() = 0;
    // Schedules one; returns its id (the given one, or a new one when it is 0). Failures
    // are logged by the service, not reported.
    virtual int schedule(const LocalNotification& notification) = 0;
    // The notification the player opened the game from (at start or on return to the
    // foreground), or none.
    virtual std::optional<OpenedNotification> openedWith() = 0;
};

}  // namespace tw
