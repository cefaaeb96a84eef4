/*
 * Keeps scheduled notifications in a list in memory and lets the driver inspect and steer them. A
 * constructed object publishes itself through a file-level pointer, and the hooks registered with
 * the driver look that pointer up at every call, so they may outlive the object and then answer
 * with an error or null. Scheduling and cancelling change the list, while the driver's commands
 * set the notification that opened the game; both end up in the same JSON view.
 */
#include "platform/notify/RecordingNotifications.h"

#include <algorithm>

#include "engine/AppForeground.h"
#include "engine/Driver.h"

namespace tw {

namespace {
RecordingNotifications* s_notifications = nullptr;

// Without "openedWith" this is a plain query. Null clears the opening notification, a complete
// object replaces it, and anything else is refused before the state changes.
nlohmann::json notificationsCommand(const nlohmann::json& req) {
    if (!s_notifications) return Driver::error("no notification service in this run");
    if (req.contains("openedWith")) {
        const auto& o = req["openedWith"];
        if (o.is_null()) {
            s_notifications->setOpenedWith(std::nullopt);
        } else if (o.is_object() && o.value("id", nlohmann::json()).is_number_integer() &&
                   o.value("data", nlohmann::json()).is_string()) {
            s_notifications->setOpenedWith(
                OpenedNotification{o["id"].get<int>(), o["data"].get<std::string>()});
        } else {
            return Driver::error("openedWith: null or {\"id\": integer, \"data\": string}");
        }
    }
    return {{"notifications", s_notifications->toJson()}};
}

// The platform reports a return to the foreground, through the notification in `id` and
// `data` (both, or neither for a plain return).
nlohmann::json foregroundCommand(const nlohmann::json& req) {
    if (!s_notifications) return Driver::error("no notification service in this run");
    std::optional<OpenedNotification> opened;
    // One key alone also enters this branch, so that half a pair is refused by the parser and not
    // taken for a plain return.
    if (req.contains("id") || req.contains("data")) {
        OpenedNotification o;
        std::string error;
        if (!parseOpenedNotification(req, o, error)) return Driver::error(error);
        opened = std::move(o);
    }
    // Stored before the return is reported, so openedWith() already gives the new answer by then.
    // A plain return stores nullopt, which clears an earlier notification.
    s_notifications->setOpenedWith(opened);
    reportReturnToForeground();
    return {{"notifications", s_notifications->toJson()}};
}

// Each constructor calls this, but the static flag lets the hooks be registered once per process.
void registerNotificationDriverHooks() {
    static bool done = false;
    if (done) return;
    done = true;
    Driver::addStateProvider("notifications", []() -> nlohmann::json {
        if (!s_notifications) return nullptr;
        return s_notifications->toJson();
    });
    Driver::addCommand("notifications", notificationsCommand);
    Driver::addCommand("foreground", foregroundCommand);
}
}  // namespace

bool parseOpenedNotification(const nlohmann::json& o, OpenedNotification& out, std::string& error) {
    if (!o.is_object() || !o.value("id", nlohmann::json()).is_number_integer() ||
        !o.value("data", nlohmann::json()).is_string()) {
        error = "a notification is {\"id\": integer, \"data\": string}";
        return false;
    }
    const auto& id = o["id"];
    // The library keeps unsigned and signed integers apart. Read as signed, 18446744073709551615
    // would turn into -1 and pass the range check, so unsigned values are compared as unsigned.
    if (id.is_number_unsigned() ? id.get<uint64_t>() > INT32_MAX
                                : (id.get<int64_t>() < INT32_MIN || id.get<int64_t>() > INT32_MAX)) {
        error = "a notification id is a 32-bit integer";
        return false;
    }
    out = OpenedNotification{id.get<int>(), o["data"].get<std::string>()};
    return true;
}

RecordingNotifications::RecordingNotifications() {
    s_notifications = this;
    registerNotificationDriverHooks();
}

RecordingNotifications::~RecordingNotifications() {
    // When a newer object has already taken the pointer over, destroying the older one must leave
    // it in place.
    if (s_notifications == this) s_notifications = nullptr;
}

nlohmann::json RecordingNotifications::toJson() const {
    nlohmann::json pending = nlohmann::json::array();
    for (const auto& n : _pending) {
        pending.push_back({{"id", n.id},
                           {"delay", n.delaySeconds},
                           {"delaySeconds", n.delaySeconds},
                           {"title", n.title},
                           {"message", n.message},
                           {"ticker", n.ticker},
                           {"smallIconColor",
                            {n.smallIconColor.r, n.smallIconColor.g, n.smallIconColor.b, n.smallIconColor.a}},
                           {"largeIcon", n.largeIcon},
                           {"sound", n.sound},
                           {"vibrate", n.vibrate},
                           {"lights", n.lights},
                           {"exact", n.exact},
                           {"data", n.data}});
    }
    nlohmann::json opened = nullptr;
    if (_opened) opened = {{"id", _opened->id}, {"data", _opened->data}};
    return {{"pending", pending}, {"cancelAlls", _cancelAlls}, {"openedWith", opened}};
}

void RecordingNotifications::cancelAll() {
    _pending.clear();
    ++_cancelAlls;
}

int RecordingNotifications::newId() { return _nextId++; }

// Returns the id actually used; id 0 asks for a fresh one. With _nextId at 1, scheduling id 7
// moves it to 8, and a following id 0 gets 8.
int RecordingNotifications::schedule(const LocalNotification& notification) {
    LocalNotification n = notification;
    if (n.id == 0) n.id = newId();
    // An id past the allocator's must never be handed out again.
    if (n.id >= _nextId) _nextId = n.id + 1;
    if (n.ticker.empty()) n.ticker = n.message;
    // Scheduling an id again replaces the earlier notification, as the system services do.
    std::erase_if(_pending, [&](const LocalNotification& p) { return p.id == n.id; });
    // A replaced notification goes to the end of the list, so the order follows the latest
    // scheduling of each id.
    _pending.push_back(std::move(n));
    return _pending.back().id;
}

}  // namespace tw
